#include "engine/ipc/notifications.h"

#include <nlohmann/json.hpp>

#include "engine/ipc/envelope.h"

namespace engine::ipc {

std::string event_notification(const EngineEvent& event) {
  const nlohmann::json notification = {
      {"jsonrpc", "2.0"},
      {"method", "event"},
      {"params", {{"channel", channel(event)}, {"payload", payload_to_json(event)}}},
  };
  return encode_line(notification);
}

void forward_bridge_events(BroadcastReceiver<EngineEvent>& events, ReplyQueue& queue,
                           std::stop_token stop) {
  while (true) {
    auto event = events.recv(stop);
    if (!event) {
      if (event.error().kind == RecvError::Kind::Lagged) continue;
      return;  // stopped or closed
    }
    if (!queue.push(event_notification(*event))) return;
  }
}

}  // namespace engine::ipc
