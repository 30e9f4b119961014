#pragma once

// The time source. Code that needs "now" takes a Clock so tests can fix it.
#include <atomic>
#include <chrono>
#include <cstdint>

namespace quor_core {

using TimePoint = std::chrono::system_clock::time_point;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimePoint now() const = 0;
  // Unix milliseconds of now(), the stored form of every timestamp.
  std::int64_t now_millis() const;
};

class SystemClock final : public Clock {
 public:
  TimePoint now() const override { return std::chrono::system_clock::now(); }
  // The process-wide instance.
  static const SystemClock& instance();
};

// A clock that stands still until moved; for tests.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(std::int64_t unix_millis = 0) : millis_(unix_millis) {}
  TimePoint now() const override;
  void set_millis(std::int64_t unix_millis) { millis_ = unix_millis; }
  void advance(std::chrono::milliseconds by) { millis_ += by.count(); }

 private:
  std::atomic<std::int64_t> millis_;
};

}  // namespace quor_core
