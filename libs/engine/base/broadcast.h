#pragma once

// A bounded broadcast channel: every receiver sees every value sent after it
// subscribed, in order. The channel keeps the last `capacity` values; a
// receiver that falls further behind loses the oldest and is told how many
// on its next receive, then goes on from the oldest value still kept.
// Sending never blocks and never waits for receivers: with none, the value
// is dropped. When the last sender is gone, receivers drain what is left
// and then see Closed.
//
//   BroadcastSender<Event> events(512);
//   auto rx = events.subscribe();
//   events.send(event);
//   auto got = rx.recv(stop);  // the event, or Lagged / Closed / Stopped
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

namespace engine {

// Why a receive gave no value.
struct RecvError {
  enum class Kind {
    Lagged,   // `skipped` values were lost; the next receive gets the oldest kept
    Closed,   // every sender is gone and nothing is left
    Empty,    // try_recv only: nothing new yet
    Stopped,  // recv only: the stop token fired while waiting
  };
  Kind kind;
  std::uint64_t skipped = 0;
};

template <typename T>
class BroadcastReceiver;

namespace detail {

template <typename T>
struct BroadcastState {
  explicit BroadcastState(std::size_t capacity) : slots(capacity) {}

  std::mutex mutex;
  std::condition_variable_any ready;
  std::vector<std::optional<T>> slots;  // value number n lives at n % capacity
  std::uint64_t next = 0;               // number of the next value sent
  std::size_t senders = 1;
  std::size_t receivers = 0;
};

}  // namespace detail

template <typename T>
class BroadcastSender {
 public:
  // `capacity` must be at least 1.
  explicit BroadcastSender(std::size_t capacity)
      : state_(std::make_shared<detail::BroadcastState<T>>(capacity)) {}

  BroadcastSender(const BroadcastSender& other) : state_(other.state_) {
    std::lock_guard lock(state_->mutex);
    ++state_->senders;
  }
  BroadcastSender(BroadcastSender&& other) noexcept = default;
  BroadcastSender& operator=(const BroadcastSender&) = delete;
  BroadcastSender& operator=(BroadcastSender&&) = delete;

  ~BroadcastSender() {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    if (--state_->senders == 0) state_->ready.notify_all();
  }

  // Returns how many receivers will see the value; 0 means it was dropped.
  std::size_t send(T value) const {
    std::lock_guard lock(state_->mutex);
    if (state_->receivers == 0) return 0;
    state_->slots[state_->next % state_->slots.size()] = std::move(value);
    ++state_->next;
    state_->ready.notify_all();
    return state_->receivers;
  }

  // A receiver of every value sent from now on.
  BroadcastReceiver<T> subscribe() const { return BroadcastReceiver<T>(state_); }

  // How many values have been sent: the number the next one will have.
  std::uint64_t sent() const {
    std::lock_guard lock(state_->mutex);
    return state_->next;
  }

  std::size_t receiver_count() const {
    std::lock_guard lock(state_->mutex);
    return state_->receivers;
  }

 private:
  std::shared_ptr<detail::BroadcastState<T>> state_;
};

template <typename T>
class BroadcastReceiver {
 public:
  BroadcastReceiver(BroadcastReceiver&& other) noexcept = default;
  BroadcastReceiver& operator=(BroadcastReceiver&&) = delete;
  BroadcastReceiver(const BroadcastReceiver&) = delete;
  BroadcastReceiver& operator=(const BroadcastReceiver&) = delete;

  ~BroadcastReceiver() {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    --state_->receivers;
  }

  // Waits for the next value; Stopped when `stop` fires first.
  std::expected<T, RecvError> recv(std::stop_token stop = {}) {
    std::unique_lock lock(state_->mutex);
    auto has_news = [&] { return next_ < state_->next || state_->senders == 0; };
    if (!state_->ready.wait(lock, stop, has_news)) {
      return std::unexpected(RecvError{RecvError::Kind::Stopped});
    }
    return take_locked();
  }

  // The number of the value the next receive gives (unless it reports
  // Lagged); values are numbered from 0 in the order they were sent.
  std::uint64_t position() const { return next_; }

  // The next value if one is there, else Empty (or Closed).
  std::expected<T, RecvError> try_recv() {
    std::lock_guard lock(state_->mutex);
    return take_locked();
  }

 private:
  friend class BroadcastSender<T>;

  explicit BroadcastReceiver(std::shared_ptr<detail::BroadcastState<T>> state)
      : state_(std::move(state)) {
    std::lock_guard lock(state_->mutex);
    ++state_->receivers;
    next_ = state_->next;
  }

  std::expected<T, RecvError> take_locked() {
    const std::uint64_t capacity = state_->slots.size();
    const std::uint64_t oldest = state_->next > capacity ? state_->next - capacity : 0;
    if (next_ < oldest) {
      const std::uint64_t skipped = oldest - next_;
      next_ = oldest;
      return std::unexpected(RecvError{RecvError::Kind::Lagged, skipped});
    }
    if (next_ < state_->next) return *state_->slots[next_++ % capacity];
    if (state_->senders == 0) return std::unexpected(RecvError{RecvError::Kind::Closed});
    return std::unexpected(RecvError{RecvError::Kind::Empty});
  }

  std::shared_ptr<detail::BroadcastState<T>> state_;
  std::uint64_t next_ = 0;  // number of the next value this receiver wants
};

}  // namespace engine
