/*
 * Supplies the real clock. Wall time comes from quor_core's process-wide clock. Monotonic time is
 * steady_clock measured from construction. sleep is a timed wait that a stop token can cut short.
 */
#include "netkit/clock.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace netkit {

SystemClock::SystemClock() : origin_(std::chrono::steady_clock::now()) {}

quor_core::TimePoint SystemClock::now() const {
  return quor_core::SystemClock::instance().now();
}

std::chrono::nanoseconds SystemClock::monotonic_now() const {
  // The max with zero keeps the reading from ever being negative.
  return std::max(std::chrono::nanoseconds::zero(), std::chrono::steady_clock::now() - origin_);
}

bool SystemClock::sleep(std::chrono::nanoseconds duration, std::stop_token stop) const {
  if (stop.stop_requested()) return false;
  if (duration <= std::chrono::nanoseconds::zero()) return true;
  // Nothing ever notifies this variable: the wait ends by time-out or stop.
  std::mutex mutex;
  std::condition_variable_any wake;
  std::unique_lock lock(mutex);
  // The stop-token overload of wait_for returns as soon as stop is requested. The predicate never
  // holds, so spurious wakeups go on waiting.
  wake.wait_for(lock, stop, duration, [] { return false; });
  // The result comes from the token, not from wait_for, so a stop that arrives just as time runs
  // out still returns false.
  return !stop.stop_requested();
}

}  // namespace netkit
