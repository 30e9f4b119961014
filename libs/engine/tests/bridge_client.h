#pragma once

// A bridge client as an outside program would write one: plain POSIX
// socket calls, newline-framed JSON. Reads give up after two minutes (longer
// than any wait a test asks the bridge for, on a loaded machine), so a
// missing reply fails the test instead of hanging it.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine::testing {

class BridgeClient {
 public:
  explicit BridgeClient(const std::filesystem::path& socket);
  ~BridgeClient();
  BridgeClient(const BridgeClient&) = delete;
  BridgeClient& operator=(const BridgeClient&) = delete;

  bool connected() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  void send_raw(std::string_view bytes);
  // The request as one compact line.
  void send(const nlohmann::json& request);

  // Ends the sending direction: the server reads the end of the stream.
  void close_sending();

  // The next line without its line feed; nullopt when the server closed the
  // connection (or nothing came in time).
  std::optional<std::string> read_line();
  // The next line, parsed; null when there was none.
  nlohmann::json read_json();

  // Sends {"id", "method", "params"} and returns the next line, parsed.
  nlohmann::json call(std::string_view method, const nlohmann::json& params = nullptr,
                      const nlohmann::json& id = 1);

  // The next `count` lines, parsed, ordered by their "id" (requests of one
  // connection are answered in any order).
  std::vector<nlohmann::json> read_replies(std::size_t count);

  // True when the server closes the connection without sending anything more.
  bool closed_without_reply();

 private:
  int fd_ = -1;
  std::string buffer_;
  bool closed_ = false;  // the server ended the stream
};

// {"jsonrpc": "2.0", "id": id, "error": {"code": -32000, "message", "data":
// {"code", "message"}}}: the reply of a failed method.
nlohmann::json method_error(const nlohmann::json& id, std::string_view code,
                            std::string_view message);

}  // namespace engine::testing
