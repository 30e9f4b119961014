#pragma once

// Paces requests per request source ("apple-search", "google-play", ...) and
// keeps one throttle back-off shared by all sources. It never sleeps: it
// says how long to wait, and the caller waits outside its lock.
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "netkit/http_error.h"
#include "quor-core/clock.h"
#include "store-http/paced_config.h"

namespace store_http {

struct HostPolicy {
  double jitter = 0.0;  // fraction of the interval added at random; clamped to 0..1
  std::chrono::nanoseconds interval{0};
  std::chrono::nanoseconds fast_interval{0};
};

class RateLimiter {
 public:
  RateLimiter(LimiterConfig config, std::shared_ptr<const quor_core::Clock> clock);

  // Reserves the source's next slot; returns how long to wait before sending
  // (zero when the slot is free now).
  std::chrono::nanoseconds acquire(std::string_view source);

  // Any answer but 429, 403 and 5xx: ends the throttle streak, and every
  // `success_run` successes halve the multiplier.
  void on_success();

  // A 429 or 403: doubles the multiplier (at most once per cool-down) and
  // returns the Throttled error with the pause the caller should observe.
  netkit::HttpError on_throttled(std::uint16_t status,
                                 std::optional<std::uint64_t> retry_after_secs);

  void set_fast(bool fast);
  void set_policy(std::string source, HostPolicy policy);

  // The expected spacing of the source's requests, jitter at its mean.
  std::chrono::nanoseconds interval_estimate(std::string_view source) const;
  // The same for a source without a policy of its own.
  std::chrono::nanoseconds default_interval_estimate() const;

 private:
  struct Pace {
    std::chrono::nanoseconds interval;
    double jitter;
  };

  std::chrono::nanoseconds scaled(std::chrono::nanoseconds interval) const;
  Pace policy_for(std::string_view source) const;      // lock held
  Pace default_pace() const;                           // lock held
  std::chrono::nanoseconds estimate(Pace pace) const;  // lock held
  double next_unit();                                  // lock held

  const LimiterConfig config_;
  const std::shared_ptr<const quor_core::Clock> clock_;

  mutable std::mutex mutex_;
  std::unordered_map<std::string, HostPolicy> policies_;
  std::unordered_map<std::string, std::chrono::nanoseconds> next_free_;
  double multiplier_ = 1.0;
  std::uint32_t success_count_ = 0;
  std::uint32_t throttle_streak_ = 0;
  std::optional<std::chrono::nanoseconds> last_bump_;
  std::uint64_t generator_ = 0x9e3779b97f4a7c15;
  bool fast_;
};

}  // namespace store_http
