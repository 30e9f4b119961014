#pragma once

// Spaces the request starts of one advertising client (token requests and
// API calls alike) and holds them back after a reply said the quota is
// nearly spent. Callers get their turns in the order they asked.
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

#include "netkit/headers.h"
#include "popularity/http/retry_settings.h"
#include "quor-core/clock.h"

namespace popularity::http {

class RequestPacer {
 public:
  // The clock also times the client's retry waits, so tests sit them out
  // on one manual clock.
  RequestPacer(std::chrono::nanoseconds interval, std::shared_ptr<const quor_core::Clock> clock);

  // Returns when this caller may start a request, or false at once when
  // `stop` ends the wait. The turn is taken under the lock and waited for
  // outside it.
  bool wait_turn(std::stop_token stop = {});

  // After a reply: when "ratelimit-remaining" is below the threshold and
  // "ratelimit-reset" names a delay, no request starts before that delay
  // (at most `max_wait`) has passed.
  void note_quota(const RetrySettings& settings, const netkit::Headers& headers);

  const std::shared_ptr<const quor_core::Clock>& clock() const { return clock_; }

 private:
  const std::chrono::nanoseconds interval_;
  const std::shared_ptr<const quor_core::Clock> clock_;
  std::mutex mutex_;
  std::optional<std::chrono::nanoseconds> next_start_;  // on the clock's monotonic reading
};

}  // namespace popularity::http
