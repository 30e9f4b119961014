#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

#include "netkit/clock.h"

namespace netkit {

// A clock that moves only when told to or slept on; for tests. Sleeping
// returns at once after moving both readings forward by the duration, and
// each sleep is recorded.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(std::int64_t unix_millis = 0);

  quor_core::TimePoint now() const override;
  std::chrono::nanoseconds monotonic_now() const override;
  bool sleep(std::chrono::nanoseconds duration, std::stop_token stop = {}) const override;

  void advance(std::chrono::nanoseconds by);
  // The durations slept so far, zero ones included, in order.
  std::vector<std::chrono::nanoseconds> sleeps() const;

 private:
  const quor_core::TimePoint origin_;
  mutable std::mutex mutex_;
  mutable std::chrono::nanoseconds elapsed_{0};
  mutable std::vector<std::chrono::nanoseconds> sleeps_;
};

}  // namespace netkit
