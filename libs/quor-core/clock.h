#pragma once

// The one time source of the engine and of every component that waits.
// Code that needs "now", a monotonic reading or a pause takes a Clock, so
// tests fix the time and sit out pauses of minutes in no time.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <vector>

namespace quor_core {

using TimePoint = std::chrono::system_clock::time_point;

class Clock {
 public:
  virtual ~Clock() = default;

  // The wall clock, in UTC.
  virtual TimePoint now() const = 0;
  // Unix milliseconds of now(), the stored form of every timestamp.
  std::int64_t now_millis() const;

  // Time elapsed since the clock's origin; never goes back. For deadlines
  // and pacing, which a change of the wall clock must not move.
  virtual std::chrono::nanoseconds monotonic_now() const = 0;

  // Waits `duration`. Returns false, early, when `stop` is requested. A
  // duration of zero or less returns at once.
  virtual bool sleep(std::chrono::nanoseconds duration, std::stop_token stop = {}) const = 0;
};

class SystemClock final : public Clock {
 public:
  // The origin is the moment of construction.
  SystemClock();

  TimePoint now() const override { return std::chrono::system_clock::now(); }
  std::chrono::nanoseconds monotonic_now() const override;
  bool sleep(std::chrono::nanoseconds duration, std::stop_token stop = {}) const override;

  // The process-wide instance.
  static const SystemClock& instance();

 private:
  std::chrono::steady_clock::time_point origin_;
};

// A clock that moves only when told to or slept on; for tests. Sleeping
// returns at once after moving both readings forward by the duration, and
// each sleep is recorded.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(std::int64_t unix_millis = 0);

  TimePoint now() const override;
  std::chrono::nanoseconds monotonic_now() const override;
  bool sleep(std::chrono::nanoseconds duration, std::stop_token stop = {}) const override;

  void advance(std::chrono::nanoseconds by);
  // The durations slept so far, zero ones included, in order.
  std::vector<std::chrono::nanoseconds> sleeps() const;

 private:
  const TimePoint origin_;
  mutable std::mutex mutex_;
  mutable std::chrono::nanoseconds elapsed_{0};
  mutable std::vector<std::chrono::nanoseconds> sleeps_;
};

}  // namespace quor_core
