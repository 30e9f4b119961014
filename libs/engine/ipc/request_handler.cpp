/*
 * Routes each parsed bridge request and queues its one reply. answer_at_once settles ping, auth,
 * refusals before auth and subscribe on the calling thread, and sends the rest to the idle waits
 * or to a worker. handle_bridge_request answers a worker request from the methods list or through
 * run_bridge_method. Every path ends in reply, which encodes the outcome with the request's id and
 * pushes it onto the connection's reply queue. Authentication is state on the connection: auth
 * sets it, and answer_at_once checks it for every other method.
 */
#include "engine/ipc/request_handler.h"

#include <nlohmann/json.hpp>

#include "engine/ipc/command_methods.h"
#include "engine/ipc/envelope.h"
#include "engine/ipc/methods_reply.h"
#include "engine/ipc/notifications.h"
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

// The first subscribe starts the events; later ones change nothing.
Outcome subscribe(const std::shared_ptr<BridgeConnection>& connection, EventFanout& fanout) {
  // mark_subscribed returns false for a connection already marked, so a repeat answers ok without
  // adding it to the fanout twice.
  if (!connection->mark_subscribed()) return kOk;
  if (auto added = fanout.add(connection); !added) {
    // The mark is undone so that a later subscribe tries the fanout again.
    connection->unmark_subscribed();
    return std::unexpected(ApiError(ErrorCode::Internal, added.error().message()));
  }
  return kOk;
}

void reply(BridgeConnection& connection, const nlohmann::json& id, Outcome outcome) {
  std::string line;
  // Three shapes: an ApiError becomes a method-failed RPC error, and a JsonText or a json value
  // each go to their own encode_response overload.
  if (!outcome) {
    line =
        encode_response(id, std::unexpected(RpcError::method_failed(std::move(outcome).error())));
  } else if (JsonText* text = std::get_if<JsonText>(&*outcome)) {
    line = encode_response(id, std::move(*text));
  } else {
    line = encode_response(id, std::get<nlohmann::json>(*std::move(outcome)));
  }
  // The push's result is not checked: a reply the queue refuses (closed, or over the shared
  // budget, which closes it) is dropped here.
  connection.replies().push(std::move(line));
}

}  // namespace

Route answer_at_once(const std::shared_ptr<BridgeConnection>& connection, const Request& request,
                     EventFanout& fanout) {
  const std::string& method = request.method;
  std::optional<Outcome> outcome;
  // ping and auth come before the authentication check, so a client can read the version and then
  // send its token; any other method is refused until set_authenticated has run.
  if (method == "ping") {
    outcome = ping(*connection);
  } else if (method == "auth") {
    outcome = auth(*connection, request.params.get());
  } else if (!connection->authenticated()) {
    outcome = std::unexpected(unauthorized("send auth first"));
  } else if (method == "subscribe") {
    outcome = subscribe(connection, fanout);
  } else {
    // Returns before reply: a routed request gets its single reply later, from the idle waits or a
    // worker.
    return method == "wait" ? Route::Wait : Route::Worker;
  }
  reply(*connection, request.id.get(), *std::move(outcome));
  return Route::Answered;
}

void handle_bridge_request(BridgeConnection& connection, const Request& request,
                           std::stop_token stop) {
  const nlohmann::json& id = request.id.get();
  // methods is answered from its fixed list without reaching run_bridge_method, and stop goes only
  // to the command methods.
  if (request.method == "methods") return reply(connection, id, methods_result());
  reply(connection, id,
        run_bridge_method(connection.engine(), request.method, request.params.get(), stop));
}

void reply_failure(BridgeConnection& connection, const nlohmann::json& id, ApiError error) {
  reply(connection, id, std::unexpected(std::move(error)));
}

}  // namespace engine::ipc
