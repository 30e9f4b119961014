/*
 * A single-permit wake-up: notify sets the permit and wakes one waiter, and wait_for consumes it.
 */
#include "engine/base/notifier.h"

namespace engine {

void Notifier::notify() {
  {
    std::lock_guard lock(mutex_);
    permit_ = true;
  }
  woken_.notify_one();
}

bool Notifier::wait_for(std::chrono::nanoseconds timeout, std::stop_token stop) {
  std::unique_lock lock(mutex_);
  if (!woken_.wait_for(lock, stop, timeout, [this] { return permit_; })) return false;
  // Clearing the permit makes later notifications count anew.
  permit_ = false;
  return true;
}

}  // namespace engine
