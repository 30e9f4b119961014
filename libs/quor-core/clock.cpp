/*
 * Implements the real and the manual clock. SystemClock measures monotonic time from its own
 * construction and sleeps on a condition variable that only the time-out or a stop can end.
 * ManualClock keeps an elapsed counter under a mutex; both sleep and advance move it, and each
 * sleep is logged.
 */
#include "quor-core/clock.h"

#include <algorithm>
#include <condition_variable>

#include "quor-core/time.h"

namespace quor_core {

std::int64_t Clock::now_millis() const {
  return to_unix_millis(now());
}

SystemClock::SystemClock() : origin_(std::chrono::steady_clock::now()) {}

std::chrono::nanoseconds SystemClock::monotonic_now() const {
  // Clamped at zero so the reading is never negative.
  return std::max(std::chrono::nanoseconds::zero(), std::chrono::steady_clock::now() - origin_);
}

bool SystemClock::sleep(std::chrono::nanoseconds duration, std::stop_token stop) const {
  // A stop that was already requested wins even over a zero duration, which then returns false.
  if (stop.stop_requested()) return false;
  if (duration <= std::chrono::nanoseconds::zero()) return true;
  // Nothing ever notifies this variable: the wait ends by time-out or stop.
  std::mutex mutex;
  std::condition_variable_any wake;
  std::unique_lock lock(mutex);
  // The predicate never holds, so the stop-token overload returns only on time-out or on a stop
  // requested during the wait.
  wake.wait_for(lock, stop, duration, [] { return false; });
  // The wait's own result reports only the predicate, which is always false, so the stop is
  // checked again.
  return !stop.stop_requested();
}

const SystemClock& SystemClock::instance() {
  static const SystemClock clock;
  return clock;
}

ManualClock::ManualClock(std::int64_t unix_millis) : origin_(from_unix_millis(unix_millis)) {}

TimePoint ManualClock::now() const {
  std::lock_guard lock(mutex_);
  return origin_ + std::chrono::duration_cast<TimePoint::duration>(elapsed_);
}

std::chrono::nanoseconds ManualClock::monotonic_now() const {
  std::lock_guard lock(mutex_);
  return elapsed_;
}

bool ManualClock::sleep(std::chrono::nanoseconds duration, std::stop_token stop) const {
  std::lock_guard lock(mutex_);
  // A stopped sleep is neither recorded nor allowed to move the time.
  if (stop.stop_requested()) return false;
  sleeps_.push_back(duration);
  // A negative duration is still recorded but never moves the clock back.
  if (duration > std::chrono::nanoseconds::zero()) elapsed_ += duration;
  return true;
}

void ManualClock::advance(std::chrono::nanoseconds by) {
  std::lock_guard lock(mutex_);
  elapsed_ += by;
}

std::vector<std::chrono::nanoseconds> ManualClock::sleeps() const {
  std::lock_guard lock(mutex_);
  return sleeps_;
}

}  // namespace quor_core
