/*
 * Hands out request start times on one monotonic schedule per client. wait_turn claims the next
 * slot under the mutex and sleeps outside it, and note_quota can only push that schedule later.
 */
#include "popularity/http/request_pacer.h"

#include <algorithm>
#include <utility>

#include "netkit/retry_after.h"

namespace popularity::http {

RequestPacer::RequestPacer(std::chrono::nanoseconds interval,
                           std::shared_ptr<const quor_core::Clock> clock)
    : interval_(interval), clock_(std::move(clock)) {}

bool RequestPacer::wait_turn(std::stop_token stop) {
  std::chrono::nanoseconds wait{0};
  {
    std::lock_guard lock(mutex_);
    const auto now = clock_->monotonic_now();
    // With an interval of 100 ms, three callers arriving at time 0 get starts at 0, 100 and 200
    // ms. A slot stays taken even if its caller is then stopped.
    const auto start = next_start_ ? std::max(*next_start_, now) : now;
    next_start_ = start + interval_;
    wait = start - now;
  }
  return wait <= std::chrono::nanoseconds::zero() ? !stop.stop_requested()
                                                  : clock_->sleep(wait, std::move(stop));
}

void RequestPacer::note_quota(const RetrySettings& settings, const netkit::Headers& headers) {
  const auto remaining = netkit::header_count(headers, "ratelimit-remaining");
  if (!remaining || *remaining >= settings.quota_threshold) return;
  const auto reset = netkit::header_seconds(headers, "ratelimit-reset");
  if (!reset) return;
  std::lock_guard lock(mutex_);
  const auto held_until = clock_->monotonic_now() + std::min(*reset, settings.max_wait);
  // Never moves the schedule earlier. With remaining 3 below threshold 5 and a reset of 30 s,
  // starts are held for 30 s; a reset of 120 s is cut to max_wait.
  next_start_ = next_start_ ? std::max(*next_start_, held_until) : held_until;
}

}  // namespace popularity::http
