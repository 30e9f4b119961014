#include "netkit/manual_clock.h"

#include "quor-core/time.h"

namespace netkit {

ManualClock::ManualClock(std::int64_t unix_millis)
    : origin_(quor_core::from_unix_millis(unix_millis)) {}

quor_core::TimePoint ManualClock::now() const {
  std::lock_guard lock(mutex_);
  return origin_ + std::chrono::duration_cast<quor_core::TimePoint::duration>(elapsed_);
}

std::chrono::nanoseconds ManualClock::monotonic_now() const {
  std::lock_guard lock(mutex_);
  return elapsed_;
}

bool ManualClock::sleep(std::chrono::nanoseconds duration, std::stop_token stop) const {
  std::lock_guard lock(mutex_);
  if (stop.stop_requested()) return false;
  sleeps_.push_back(duration);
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

}  // namespace netkit
