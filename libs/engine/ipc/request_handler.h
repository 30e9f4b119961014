#pragma once

// Answers the requests of a bridge client: ping, auth and subscribe at
// once, on the server's loop; nothing but ping and auth before the client
// has shown the token; "wait" through the idle waits, everything else on a
// worker, through the helpers' methods list or the command methods.
#include <memory>
#include <stop_token>

#include <nlohmann/json_fwd.hpp>

#include "engine/ipc/bridge_connection.h"
#include "engine/ipc/request.h"

namespace engine::ipc {

class EventFanout;

// How a request is answered.
enum class Route {
  Answered,  // its reply is queued
  Wait,      // the idle waits answer it
  Worker,    // handle_bridge_request answers it on a worker
};

// Answers at once what needs no worker: ping, auth, a refusal before auth,
// and subscribe (which starts forwarding events through `fanout`).
Route answer_at_once(const std::shared_ptr<BridgeConnection>& connection, const Request& request,
                     EventFanout& fanout);

// Queues exactly one reply, carrying the request's id.
void handle_bridge_request(BridgeConnection& connection, const Request& request,
                           std::stop_token stop);

// Queues the failure `error` as the reply to the request with `id`.
void reply_failure(BridgeConnection& connection, const nlohmann::json& id, ApiError error);

}  // namespace engine::ipc
