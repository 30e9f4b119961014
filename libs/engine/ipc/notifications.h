#pragma once

// Engine events as JSON-RPC notifications to subscribed bridge clients:
// {"jsonrpc": "2.0", "method": "event", "params": {channel, payload}}.
// One thread follows the engine's events for every subscribed connection:
// it writes each event's line once and queues it on each of them.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/broadcast.h"
#include "engine/core/engine_event.h"
#include "engine/ipc/bridge_connection.h"
#include "quor-core/threads/start_thread.h"

namespace engine::ipc {

// The notification line of one event, keys in byte order at every level.
std::string event_notification(const EngineEvent& event);

class EventFanout {
 public:
  // A connection whose queued lines hold `max_queued_bytes` gets no more
  // events until its client reads (it has fallen behind, as a lagging
  // receiver does, and loses them without notice).
  EventFanout(const BroadcastSender<EngineEvent>& events, quor_core::ThreadStarter start_thread,
              std::size_t max_queued_bytes)
      : events_(events),
        start_thread_(std::move(start_thread)),
        max_queued_bytes_(max_queued_bytes) {}
  EventFanout(const EventFanout&) = delete;
  EventFanout& operator=(const EventFanout&) = delete;
  ~EventFanout();

  // Every event sent from now on reaches `connection`, until it is removed
  // or its queue closes (its client has gone, or the shared budget could
  // not take a line). Fails when the
  // following thread cannot start.
  std::expected<void, quor_core::ThreadStartError> add(
      std::shared_ptr<BridgeConnection> connection);

  void remove(const BridgeConnection& connection);

 private:
  // A follower that fell behind and lost events goes on from the oldest
  // one still held, without telling the clients.
  void follow(BroadcastReceiver<EngineEvent> events, std::stop_token stop);
  void deliver(std::uint64_t number, const std::string& line);

  const BroadcastSender<EngineEvent>& events_;
  const quor_core::ThreadStarter start_thread_;
  const std::size_t max_queued_bytes_;
  struct Subscriber {
    std::shared_ptr<BridgeConnection> connection;
    std::uint64_t first_event;  // the number of the first event it gets
  };

  std::mutex mutex_;
  std::vector<Subscriber> subscribers_;
  std::jthread follower_;  // last: it ends before the members above go
};

}  // namespace engine::ipc
