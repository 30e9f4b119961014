/*
 * Counts AI slots under one mutex: acquire takes a free slot at once or queues a Waiter and sleeps
 * until hand_over marks its Turn. Each AiPermit gives its slot back through release, which hands
 * it on to the next waiter.
 */
#include "ai/pool.h"

#include <algorithm>

namespace ai {

AiPermit& AiPermit::operator=(AiPermit&& other) noexcept {
  if (this != &other) {
    // Give back the slot this permit held before taking over the other's, so overwriting a permit
    // never leaks one.
    if (pool_) pool_->release();
    pool_ = std::move(other.pool_);
  }
  return *this;
}

AiPermit::~AiPermit() {
  if (pool_) pool_->release();
}

std::shared_ptr<AiPool> AiPool::create() {
  return std::shared_ptr<AiPool>(new AiPool());
}

std::optional<AiPermit> AiPool::acquire(std::uint8_t priority, std::stop_token token) {
  std::unique_lock lock(mutex_);
  // Waiters must be empty too, so a newcomer never jumps ahead of the line.
  if (in_use_ < capacity_ && waiters_.empty()) {
    ++in_use_;
    return AiPermit(shared_from_this());
  }
  auto turn = std::make_shared<Turn>();
  waiters_.push_back(Waiter{.seq = ++next_seq_, .priority = priority, .turn = turn});
  std::ranges::push_heap(waiters_, ServedLater{});
  hand_over();
  turn_ready_.wait(lock, token, [&] { return turn->handed; });
  if (turn->handed && !token.stop_requested()) return AiPermit(shared_from_this());
  // Stopped: leave the line; a slot that already arrived passes on.
  turn->closed = true;
  if (turn->handed) {
    in_use_ = in_use_ > 0 ? in_use_ - 1 : 0;
    hand_over();
  }
  return std::nullopt;
}

void AiPool::release() {
  std::lock_guard lock(mutex_);
  in_use_ = in_use_ > 0 ? in_use_ - 1 : 0;
  hand_over();
}

void AiPool::resize(unsigned capacity) {
  std::lock_guard lock(mutex_);
  capacity_ = std::clamp(capacity, kMinCapacity, kMaxCapacity);
  hand_over();
}

AiPoolStats AiPool::stats() const {
  std::lock_guard lock(mutex_);
  const auto waiting = static_cast<unsigned>(
      std::ranges::count_if(waiters_, [](const Waiter& w) { return !w.turn->closed; }));
  return {.capacity = capacity_, .in_use = in_use_, .waiting = waiting};
}

void AiPool::hand_over() {
  bool handed_any = false;
  while (in_use_ < capacity_ && !waiters_.empty()) {
    std::ranges::pop_heap(waiters_, ServedLater{});
    std::shared_ptr<Turn> turn = std::move(waiters_.back().turn);
    waiters_.pop_back();
    // A caller that already stopped waiting is dropped without taking a slot.
    if (turn->closed) continue;
    turn->handed = true;
    ++in_use_;
    handed_any = true;
  }
  // notify_all is used because each waiter checks only its own Turn.
  if (handed_any) turn_ready_.notify_all();
}

}  // namespace ai
