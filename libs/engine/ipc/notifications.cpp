/*
 * Sends engine events to subscribed bridge connections. One follower thread starts on the first
 * add. It encodes each event once and pushes the same line onto each subscriber's reply queue
 * within the byte limit. A shared mutex guards the subscriber list. Each subscriber keeps the
 * event number it joined at, so it never gets older events.
 */
#include "engine/ipc/notifications.h"

#include <algorithm>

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

EventFanout::~EventFanout() {
  if (!follower_.joinable()) return;
  follower_.request_stop();
  follower_.join();
}

std::expected<void, quor_core::ThreadStartError> EventFanout::add(
    std::shared_ptr<BridgeConnection> connection) {
  std::lock_guard lock(mutex_);
  // The thread and its receiver are created only once, under the lock, so two adds cannot start
  // two followers.
  if (!follower_.joinable()) {
    auto started =
        start_thread_([this, events = events_.subscribe()](std::stop_token stop) mutable {
          follow(std::move(events), stop);
        });
    if (!started) return std::unexpected(started.error());
    follower_ = *std::move(started);
  }
  // Numbered before the caller's reply, so that every event sent after the
  // client has its answer reaches it, and none sent before.
  subscribers_.push_back({std::move(connection), events_.sent()});
  return {};
}

void EventFanout::remove(const BridgeConnection& connection) {
  std::lock_guard lock(mutex_);
  std::erase_if(subscribers_,
                [&](const Subscriber& s) { return s.connection.get() == &connection; });
}

void EventFanout::follow(BroadcastReceiver<EngineEvent> events, std::stop_token stop) {
  while (true) {
    // Read before recv, so the number is the received event's number. After a lag the loop
    // re-reads it from the oldest event still held.
    const std::uint64_t number = events.position();
    auto event = events.recv(stop);
    if (!event) {
      if (event.error().kind == RecvError::Kind::Lagged) continue;
      return;  // stopped or closed
    }
    deliver(number, event_notification(*event));
  }
}

void EventFanout::deliver(std::uint64_t number, const std::string& line) {
  std::vector<std::shared_ptr<BridgeConnection>> receivers;
  {
    std::lock_guard lock(mutex_);
    for (const Subscriber& s : subscribers_) {
      // Skips events sent before this subscriber was added.
      if (s.first_event <= number) receivers.push_back(s.connection);
    }
  }
  // Pushed outside the lock, because remove takes the same mutex.
  for (const auto& receiver : receivers) {
    if (receiver->replies().push_within(line, max_queued_bytes_) != ReplyQueue::Pushed::Closed) {
      continue;
    }
    // A closed queue drops the subscriber, and wake_loop lets the server loop see that the
    // connection has ended.
    remove(*receiver);
    receiver->wake_loop();
  }
}

}  // namespace engine::ipc
