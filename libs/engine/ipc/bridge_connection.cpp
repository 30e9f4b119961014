#include "engine/ipc/bridge_connection.h"

#include "engine/ipc/notifications.h"

namespace engine::ipc {

void BridgeConnection::subscribe() {
  if (subscribed_.exchange(true)) return;
  // The receiver is made here, before the reply, so that every event sent
  // after the client has its answer reaches it.
  auto events = engine_->events().subscribe();
  std::lock_guard lock(forwarder_mutex_);
  forwarder_ = std::thread([this, events = std::move(events)]() mutable {
    forward_bridge_events(events, replies_, events_stop_.get_token());
  });
}

void BridgeConnection::stop_events() {
  events_stop_.request_stop();
  std::lock_guard lock(forwarder_mutex_);
  if (forwarder_.joinable()) forwarder_.join();
}

}  // namespace engine::ipc
