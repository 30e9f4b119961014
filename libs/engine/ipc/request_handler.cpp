#include "engine/ipc/request_handler.h"

#include <optional>

#include <nlohmann/json.hpp>

#include "engine/ipc/command_methods.h"
#include "engine/ipc/envelope.h"
#include "engine/ipc/methods_reply.h"
#include "engine/ipc/token.h"

namespace engine::ipc {
namespace {

using Outcome = std::expected<MethodReply, ApiError>;

const nlohmann::json kOk = {{"ok", true}};

ApiError unauthorized(std::string message) {
  return ApiError(ErrorCode::Unauthorized, std::move(message));
}

// The running program's version, as its host reports it.
nlohmann::json ping(const BridgeConnection& connection) {
  return {{"ok", true}, {"version", connection.engine().host().update_status().current}};
}

// A token that is missing or no text counts as empty. A failed auth leaves
// an earlier success standing.
Outcome auth(BridgeConnection& connection, const nlohmann::json& params) {
  std::string_view given;
  if (params.is_object()) {
    auto token = params.find("token");
    if (token != params.end() && token->is_string()) given = token->get_ref<const std::string&>();
  }
  if (!token_matches(given, connection.token())) return std::unexpected(unauthorized("bad token"));
  connection.set_authenticated();
  return kOk;
}

// The helpers' outcome, or nullopt for a method that runs on a worker.
std::optional<Outcome> helper_outcome(BridgeConnection& connection, const Request& request) {
  const std::string& method = request.method;
  if (method == "ping") return ping(connection);
  if (method == "auth") return auth(connection, request.params.get());
  if (!connection.authenticated()) return std::unexpected(unauthorized("send auth first"));
  if (method == "methods") return methods_result();
  if (method == "subscribe") {
    connection.subscribe();
    return kOk;
  }
  return std::nullopt;
}

void reply(BridgeConnection& connection, const Request& request, Outcome outcome) {
  const nlohmann::json& id = request.id.get();
  std::string line;
  if (!outcome) {
    line =
        encode_response(id, std::unexpected(RpcError::method_failed(std::move(outcome).error())));
  } else if (const JsonText* text = std::get_if<JsonText>(&*outcome)) {
    line = encode_response(id, *text);
  } else {
    line = encode_response(id, std::get<nlohmann::json>(*std::move(outcome)));
  }
  connection.replies().push(std::move(line));
}

}  // namespace

bool answer_bridge_helper(BridgeConnection& connection, const Request& request) {
  auto outcome = helper_outcome(connection, request);
  if (!outcome) return false;
  reply(connection, request, *std::move(outcome));
  return true;
}

void handle_bridge_request(BridgeConnection& connection, const Request& request,
                           std::stop_token stop) {
  if (answer_bridge_helper(connection, request)) return;
  reply(connection, request,
        run_bridge_method(connection.engine(), request.method, request.params.get(), stop));
}

}  // namespace engine::ipc
