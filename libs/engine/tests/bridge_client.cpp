/*
 * Implements BridgeClient over a blocking Unix stream socket. The constructor connects once and
 * marks failure with fd_ of -1; senders write whole lines, while readers pull data into buffer_
 * until a line feed, so one recv may hold several replies that later reads return in turn. call
 * pairs one send with one read, read_replies reads several and sorts them, and closed_ records end
 * of stream for closed_without_reply.
 */
#include "libs/engine/tests/bridge_client.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace engine::testing {

BridgeClient::BridgeClient(const std::filesystem::path& socket) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Copying stops one byte short of sun_path, keeping the zero from address{} as terminator; a
  // longer path is cut.
  std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
  fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // SO_RCVTIMEO makes a recv with no data fail after 120 seconds instead of blocking.
  timeval timeout{.tv_sec = 120, .tv_usec = 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

BridgeClient::~BridgeClient() {
  if (fd_ >= 0) ::close(fd_);
}

void BridgeClient::send_raw(std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL makes a write to a closed peer return an error rather than raise SIGPIPE; on
    // error or zero the loop gives up on the rest.
    const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return;
    // A partial send continues from where it stopped.
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

void BridgeClient::send(const nlohmann::json& request) {
  send_raw(request.dump() + "\n");
}

void BridgeClient::close_sending() {
  ::shutdown(fd_, SHUT_WR);
}

std::optional<std::string> BridgeClient::read_line() {
  while (true) {
    if (auto feed = buffer_.find('\n'); feed != std::string::npos) {
      std::string line = buffer_.substr(0, feed);
      // Erasing feed + 1 characters also drops the line feed.
      buffer_.erase(0, feed + 1);
      return line;
    }
    char chunk[64 * 1024];
    const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
    // Only a return of 0 is end of stream; an error, including the timeout, leaves closed_ false.
    if (got == 0) closed_ = true;
    if (got <= 0) return std::nullopt;
    buffer_.append(chunk, static_cast<std::size_t>(got));
  }
}

nlohmann::json BridgeClient::read_json() {
  auto line = read_line();
  // nlohmann parse throws on a line that is not valid JSON.
  return line ? nlohmann::json::parse(*line) : nlohmann::json();
}

nlohmann::json BridgeClient::call(std::string_view method, const nlohmann::json& params,
                                  const nlohmann::json& id) {
  send({{"id", id}, {"method", method}, {"params", params}});
  return read_json();
}

std::vector<nlohmann::json> BridgeClient::read_replies(std::size_t count) {
  std::vector<nlohmann::json> replies;
  for (std::size_t i = 0; i < count; ++i) replies.push_back(read_json());
  std::stable_sort(replies.begin(), replies.end(),
                   [](const nlohmann::json& a, const nlohmann::json& b) {
                     // A reply without an id compares as null; stable_sort keeps arrival order
                     // among equal ids.
                     return a.value("id", nlohmann::json()) < b.value("id", nlohmann::json());
                   });
  return replies;
}

bool BridgeClient::closed_without_reply() {
  // True only when no line came, the stream really ended rather than timed out, and no partial
  // line is left over.
  return !read_line() && closed_ && buffer_.empty();
}

nlohmann::json method_error(const nlohmann::json& id, std::string_view code,
                            std::string_view message) {
  // The outer code is fixed at -32000; the method's string code and the message go in data, with
  // the message repeated at the top.
  return {
      {"jsonrpc", "2.0"},
      {"id", id},
      {"error",
       {{"code", -32000}, {"message", message}, {"data", {{"code", code}, {"message", message}}}}}};
}

}  // namespace engine::testing
