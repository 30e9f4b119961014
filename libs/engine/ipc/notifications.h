#pragma once

// Engine events as JSON-RPC notifications to a subscribed bridge client:
// {"jsonrpc": "2.0", "method": "event", "params": {channel, payload}}.
#include <stop_token>
#include <string>

#include "engine/broadcast.h"
#include "engine/engine_event.h"
#include "engine/ipc/reply_queue.h"

namespace engine::ipc {

// The notification line of one event, keys in byte order at every level.
std::string event_notification(const EngineEvent& event);

// Queues a notification for every event `events` yields, until `stop` is
// requested, the channel closes or the queue drops a line (the writer has
// ended). A forwarder that fell behind and lost events goes on from the
// oldest one still held, without telling the client.
void forward_bridge_events(BroadcastReceiver<EngineEvent>& events, ReplyQueue& queue,
                           std::stop_token stop);

}  // namespace engine::ipc
