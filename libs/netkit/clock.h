#pragma once

// The network kit's clock: the wall clock of quor_core::Clock (now()), plus
// a monotonic reading for pacing and a sleep, so tests can run pauses of
// minutes in no time.
#include <chrono>
#include <stop_token>

#include "quor-core/clock.h"

namespace netkit {

class Clock : public quor_core::Clock {
 public:
  // Time elapsed since the clock's origin; never goes back.
  virtual std::chrono::nanoseconds monotonic_now() const = 0;

  // Waits `duration`. Returns false, early, when `stop` is requested. A
  // duration of zero or less returns at once.
  virtual bool sleep(std::chrono::nanoseconds duration, std::stop_token stop = {}) const = 0;
};

class SystemClock final : public Clock {
 public:
  // The origin is the moment of construction.
  SystemClock();

  quor_core::TimePoint now() const override;
  std::chrono::nanoseconds monotonic_now() const override;
  bool sleep(std::chrono::nanoseconds duration, std::stop_token stop = {}) const override;

 private:
  std::chrono::steady_clock::time_point origin_;
};

}  // namespace netkit
