#pragma once

// Answers one request of a bridge client: the helpers ping, auth, methods
// and subscribe here, everything else through the command methods, and
// nothing but ping and auth before the client has shown the token.
#include <stop_token>

#include "engine/ipc/bridge_connection.h"
#include "engine/ipc/request.h"

namespace engine::ipc {

// Answers at once what needs no worker (the helpers, and any method refused
// before auth): true when it has queued the reply, false for a method that
// must run through `handle_bridge_request`.
bool answer_bridge_helper(BridgeConnection& connection, const Request& request);

// Queues exactly one reply, carrying the request's id.
void handle_bridge_request(BridgeConnection& connection, const Request& request,
                           std::stop_token stop);

}  // namespace engine::ipc
