#include "engine/ipc/request_handler.h"

#include <nlohmann/json.hpp>

#include "engine/ipc/command_methods.h"
#include "engine/ipc/envelope.h"
#include "engine/ipc/methods_reply.h"
#include "engine/ipc/token.h"

namespace engine::ipc {
namespace {

using Outcome = std::expected<nlohmann::json, ApiError>;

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

Outcome answer(BridgeConnection& connection, const Request& request, std::stop_token stop) {
  const std::string& method = request.method;
  const nlohmann::json& params = request.params.get();
  if (method == "ping") return ping(connection);
  if (method == "auth") return auth(connection, params);
  if (!connection.authenticated()) return std::unexpected(unauthorized("send auth first"));
  if (method == "methods") return methods_result();
  if (method == "subscribe") {
    connection.subscribe();
    return kOk;
  }
  return run_bridge_method(connection.engine(), method, params, stop);
}

}  // namespace

void handle_bridge_request(BridgeConnection& connection, const Request& request,
                           std::stop_token stop) {
  Outcome outcome = answer(connection, request, stop);
  std::expected<nlohmann::json, RpcError> reply =
      outcome ? std::expected<nlohmann::json, RpcError>(*std::move(outcome))
              : std::unexpected(RpcError::method_failed(std::move(outcome).error()));
  connection.replies().push(encode_response(request.id.get(), reply));
}

}  // namespace engine::ipc
