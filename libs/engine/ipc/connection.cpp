#include "engine/ipc/connection.h"

#include <nlohmann/json.hpp>

#include "engine/ipc/bridge_connection.h"
#include "engine/ipc/connection_writer.h"
#include "engine/ipc/envelope.h"
#include "engine/ipc/line_reader.h"
#include "engine/ipc/request_group.h"
#include "engine/ipc/request_handler.h"
#include "quor-core/text/utf8.h"

namespace engine::ipc {
namespace {

void reply_error(BridgeConnection& connection, std::int64_t code, std::string message) {
  connection.replies().push(
      encode_response(nullptr, std::unexpected(RpcError{code, std::move(message), {}})));
}

// Reads lines until the connection ends; each request that is no helper
// goes to a worker through `requests`.
void read_requests(LineReader& reader, BridgeConnection& connection, RequestGroup& requests) {
  while (true) {
    auto next = reader.next();
    if (std::holds_alternative<EndOfStream>(next)) return;
    if (std::holds_alternative<LineTooLarge>(next)) {
      reply_error(connection, kRequestTooLarge, "request too large");
      return;
    }
    const std::string& line = std::get<Line>(next).bytes;
    if (!quor_core::utf8::is_valid(line)) return;
    const std::string_view text = quor_core::utf8::trim_white_space(line);
    if (text.empty()) continue;
    auto request = read_request(text);
    if (!request) {
      reply_error(connection, kParseError, request.error().message());
      continue;
    }
    if (answer_bridge_helper(connection, *request)) continue;
    requests.run([&connection, request = *std::move(request)](std::stop_token stop) {
      handle_bridge_request(connection, request, stop);
    });
  }
}

}  // namespace

void serve_bridge_connection(platform::UnixStream stream, std::shared_ptr<Engine> engine,
                             std::string token, WorkerPool& workers, std::stop_token stop) {
  BridgeConnection connection(std::move(engine), std::move(token), direct_writer(stream));
  std::thread writer([&] { run_connection_writer(connection.replies(), stream); });
  RequestGroup requests(workers);
  std::stop_callback close_down(stop, [&] {
    stream.shutdown();
    requests.request_stop();
  });
  LineReader reader(stream);
  read_requests(reader, connection, requests);
  // Requests still running finish their work; their replies are written
  // while the writer lasts.
  connection.stop_events();
  requests.join();
  connection.replies().close();
  writer.join();
}

}  // namespace engine::ipc
