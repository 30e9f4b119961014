/*
 * Gives each request source its own run of send slots and stretches every spacing by one shared
 * back-off multiplier. Throttled answers raise the multiplier and runs of successes lower it.
 * acquire reads the clock and picks the source's pace: its policy or the default, scaled and
 * chosen by the fast flag. It draws jitter only when the pace has some, then pushes the source's
 * next free time forward. on_throttled and on_success move the multiplier and the streak that
 * picks the pause. All shared state sits under one mutex, which the private helpers expect their
 * caller to hold.
 */
#include "store-http/rate_limiter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "quor-core/log.h"

namespace store_http {
namespace {

using std::chrono::nanoseconds;

constexpr nanoseconds kDefaultInterval = std::chrono::milliseconds(1200);
constexpr nanoseconds kDefaultFastInterval = std::chrono::milliseconds(850);
// Pause after a throttled answer, by streak (the last one repeats).
constexpr std::array<std::uint64_t, 6> kPauseMinutes = {1, 2, 5, 10, 15, 30};

nanoseconds from_seconds(double seconds) {
  return nanoseconds(std::llround(seconds * 1e9));
}

double to_seconds(nanoseconds d) {
  return std::chrono::duration<double>(d).count();
}

// Seconds as a duration, saturating instead of overflowing on absurd
// Retry-After values.
std::chrono::seconds saturating_seconds(std::uint64_t secs) {
  // Clamps to the largest count a signed seconds duration holds, so a Retry-After of 2^64-1
  // becomes seconds::max instead of wrapping.
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  return std::chrono::seconds(static_cast<std::int64_t>(std::min(secs, kMax)));
}

}  // namespace

RateLimiter::RateLimiter(LimiterConfig config, std::shared_ptr<const quor_core::Clock> clock)
    : config_(config), clock_(std::move(clock)), fast_(config.fast) {}

nanoseconds RateLimiter::scaled(nanoseconds interval) const {
  return from_seconds(to_seconds(interval) * config_.interval_scale);
}

RateLimiter::Pace RateLimiter::default_pace() const {
  return {scaled(fast_ ? kDefaultFastInterval : kDefaultInterval), 0.0};
}

// An unknown source gets the default pace with no jitter, so it never advances the generator.
RateLimiter::Pace RateLimiter::policy_for(std::string_view source) const {
  const auto it = policies_.find(std::string(source));
  if (it == policies_.end()) return default_pace();
  const HostPolicy& policy = it->second;
  // std::clamp would pass a NaN through; a NaN jitter acts as none.
  const double jitter = policy.jitter > 0.0 ? std::min(policy.jitter, 1.0) : 0.0;
  return {scaled(fast_ ? policy.fast_interval : policy.interval), jitter};
}

// xorshift64*: a value in [0, 1).
double RateLimiter::next_unit() {
  std::uint64_t x = generator_;
  x ^= x >> 12;
  x ^= x << 25;
  x ^= x >> 27;
  generator_ = x;
  const std::uint64_t r = x * 0x2545F4914F6CDD1DULL;
  return static_cast<double>(r >> 11) * 0x1.0p-53;
}

nanoseconds RateLimiter::acquire(std::string_view source) {
  const nanoseconds now = clock_->monotonic_now();
  std::lock_guard lock(mutex_);
  const Pace pace = policy_for(source);
  // Drawing only for jittered paces means only jittered sources advance the generator.
  const double unit = pace.jitter > 0.0 ? next_unit() : 0.0;
  // wait = interval x (1 + jitter x u) x multiplier; for example, 1.2 s with no jitter and
  // multiplier 2 gives 2.4 s.
  const nanoseconds wait =
      from_seconds(to_seconds(pace.interval) * ((pace.jitter * unit + 1.0) * multiplier_));
  auto [slot, inserted] = next_free_.try_emplace(std::string(source), now);
  // A slot still ahead delays the send: with the slot at 1.2 s and now at 1 s, this returns 200 ms
  // and moves the slot to 2.4 s. A slot already past, such as 1.2 s at 5 s, starts now.
  const nanoseconds start = std::max(slot->second, now);
  slot->second = start + wait;
  return start - now;
}

void RateLimiter::on_success() {
  std::lock_guard lock(mutex_);
  throttle_streak_ = 0;
  ++success_count_;
  // The run counts only while the multiplier is above 1, each halving restarts it, and 1 is the
  // floor.
  if (success_count_ >= config_.success_run && multiplier_ > 1.0) {
    multiplier_ = std::max(multiplier_ * 0.5, 1.0);
    success_count_ = 0;
  }
}

netkit::HttpError RateLimiter::on_throttled(std::uint16_t status,
                                            std::optional<std::uint64_t> retry_after_secs) {
  const nanoseconds now = clock_->monotonic_now();
  std::uint64_t minutes = 0;
  {
    std::lock_guard lock(mutex_);
    success_count_ = 0;
    // Saturating keeps the streak from wrapping to 0, which would index before the table.
    if (throttle_streak_ < std::numeric_limits<std::uint32_t>::max()) ++throttle_streak_;
    // A burst of throttled answers doubles the multiplier only once.
    if (!last_bump_ || std::max(now - *last_bump_, nanoseconds::zero()) >= config_.cooldown) {
      multiplier_ = std::min(multiplier_ * 2.0, config_.max_multiplier);
      last_bump_ = now;
    }
    // The streak is at least 1 here: streak 3 picks 5 minutes, and streaks of 6 or more stay on
    // the last entry.
    minutes = kPauseMinutes[std::min<std::size_t>(throttle_streak_ - 1, kPauseMinutes.size() - 1)];
  }
  // Retry-After can only lengthen the pause: 120 beats streak 1's 60 s, while 30 still gives 60 s.
  // The log call runs after the lock is released.
  const std::uint64_t pause_secs = std::max(minutes * 60, retry_after_secs.value_or(0));
  quor_core::log::warn(
      "netkit::client", "remote is throttling",
      {{"status", std::to_string(status)}, {"pause_secs", std::to_string(pause_secs)}});
  return netkit::HttpError::throttled(status, saturating_seconds(pause_secs));
}

void RateLimiter::set_fast(bool fast) {
  std::lock_guard lock(mutex_);
  fast_ = fast;
}

void RateLimiter::set_policy(std::string source, HostPolicy policy) {
  std::lock_guard lock(mutex_);
  policies_.insert_or_assign(std::move(source), policy);
}

nanoseconds RateLimiter::estimate(Pace pace) const {
  // 0.5 is the mean of the jitter draw.
  return from_seconds(to_seconds(pace.interval) * ((pace.jitter * 0.5 + 1.0) * multiplier_));
}

nanoseconds RateLimiter::interval_estimate(std::string_view source) const {
  std::lock_guard lock(mutex_);
  return estimate(policy_for(source));
}

nanoseconds RateLimiter::default_interval_estimate() const {
  std::lock_guard lock(mutex_);
  return estimate(default_pace());
}

}  // namespace store_http
