/*
 * Implements the paced store client. Every send first waits for a pacing slot from the shared
 * RateLimiter for its source. It then makes attempts until one succeeds, fails for good, runs out
 * of retries or would pass the policy's deadline. Each attempt reports throttle statuses and other
 * non-5xx answers to the limiter, which sets the later spacing. All copies of a client share one
 * Shared block holding the transport, clock, limiter and retry policy.
 */
#include "store-http/paced_client.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "netkit/retry_after.h"
#include "quor-core/log.h"
#include "quor-core/text/utf8.h"
#include "quor-core/try.h"

namespace store_http {
namespace {

using netkit::HttpError;
using netkit::HttpResponse;
using std::chrono::nanoseconds;

// Answers that say "you ask too often".
constexpr std::array<std::uint16_t, 2> kThrottleStatuses = {429, 403};

bool is_throttle_status(std::uint16_t status) {
  return std::ranges::find(kThrottleStatuses, status) != kThrottleStatuses.end();
}

// base x attempt squared, at most `cap`; saturates instead of overflowing.
nanoseconds retry_delay(const RetryPolicy& policy, std::uint32_t attempt) {
  // With the default 1 s base, retries 1, 2 and 3 wait 1, 4 and 9 s. Retry 6 would wait 36 s and
  // is cut to the 30 s cap.
  const auto squared = static_cast<std::uint64_t>(attempt) * attempt;
  // A negative base counts as zero, which makes every delay 0.
  const auto base = static_cast<std::uint64_t>(std::max(policy.base.count(), std::int64_t{0}));
  std::uint64_t product = 0;
  // Products past int64's range would wrap when converted to nanoseconds, so they also give the
  // cap.
  if (__builtin_mul_overflow(base, squared, &product) ||
      product > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return policy.cap;
  }
  return std::min(nanoseconds(static_cast<std::int64_t>(product)), policy.cap);
}

// False when `stop` ended the wait.
bool wait_for_slot(const quor_core::Clock& clock, nanoseconds wait, std::stop_token stop) {
  // A zero or negative wait passes at once without touching the clock. Otherwise the clock's sleep
  // tells whether it ran to the end.
  return wait <= nanoseconds::zero() || clock.sleep(wait, std::move(stop));
}

void log_retry(std::string_view source, const std::string& url, std::uint32_t retry,
               const HttpError& error) {
  namespace log = quor_core::log;
  // Checks the level first, so the fields and the error message are only built when debug logging
  // is on.
  if (!log::enabled(log::Level::Debug, "netkit::client")) return;
  log::debug("netkit::client", "retrying request",
             {{"channel", std::string(source)},
              {"url", url},
              {"retry", std::to_string(retry)},
              {"error", error.message()}});
}

}  // namespace

struct PacedHttpClient::Shared {
  Shared(netkit::HttpClient http_in, std::shared_ptr<const quor_core::Clock> clock_in,
         LimiterConfig limiter_config, RetryPolicy retry_in)
      : http(std::move(http_in)),
        clock(std::move(clock_in)),
        limiter(limiter_config, clock),
        retry(retry_in) {}

  const netkit::HttpClient http;
  const std::shared_ptr<const quor_core::Clock> clock;
  RateLimiter limiter;
  const RetryPolicy retry;
};

PacedHttpClient::PacedHttpClient(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

std::expected<PacedHttpClient, HttpError> PacedHttpClient::build(
    PacedHttpConfig config, std::shared_ptr<const quor_core::Clock> clock) {
  if (!clock) clock = std::make_shared<quor_core::SystemClock>();
  netkit::HttpClient http = TRY(netkit::HttpClient::build(std::move(config.http)));
  return PacedHttpClient(
      std::make_shared<Shared>(std::move(http), std::move(clock), config.limiter, config.retry));
}

RateLimiter& PacedHttpClient::limiter() const {
  return shared_->limiter;
}

const std::shared_ptr<const quor_core::Clock>& PacedHttpClient::clock() const {
  return shared_->clock;
}

std::expected<HttpResponse, HttpError> PacedHttpClient::send(std::string_view source,
                                                             const netkit::HttpRequest& request,
                                                             std::stop_token stop) const {
  netkit::PreparedRequest prepared = TRY(shared_->http.prepare(request));
  // A throttle answer says all it has to say in its status and headers.
  prepared.skip_body_statuses.assign(kThrottleStatuses.begin(), kThrottleStatuses.end());
  const RetryPolicy& retry = shared_->retry;
  const quor_core::Clock& clock = *shared_->clock;
  // The first slot is waited for before the deadline starts, so time queued behind other requests
  // does not use up the retry budget.
  if (!wait_for_slot(clock, shared_->limiter.acquire(source), stop)) {
    return std::unexpected(HttpError::cancelled());
  }
  const nanoseconds deadline = clock.monotonic_now() + retry.deadline;
  for (std::uint32_t retries = 0;; ++retries) {
    // Each attempt's time-out is the time left to the shared deadline, so later attempts get less
    // time.
    prepared.timeout = deadline - clock.monotonic_now();
    auto result = attempt(prepared, stop);
    // retries counts the retries made so far, so a max_retries of 3 allows four attempts. Errors
    // not marked retryable return at once.
    if (result || !result.error().is_retryable() || retries >= retry.max_retries) return result;
    // A retry that cannot start before the deadline is not waited for.
    const nanoseconds delay = retry_delay(retry, retries + 1);
    // If the back-off would reach the deadline, the last error is returned instead of starting a
    // retry that could not run.
    if (clock.monotonic_now() + delay >= deadline) return result;
    log_retry(source, request.url, retries + 1, result.error());
    if (!clock.sleep(delay, stop)) return std::unexpected(HttpError::cancelled());
    // Every retry waits for a fresh pacing slot.
    const nanoseconds wait = shared_->limiter.acquire(source);
    if (clock.monotonic_now() + wait >= deadline) return result;
    if (!wait_for_slot(clock, wait, stop)) return std::unexpected(HttpError::cancelled());
  }
}

// One try, its pacing slot already waited for: no retries here.
std::expected<HttpResponse, HttpError> PacedHttpClient::attempt(
    const netkit::PreparedRequest& request, std::stop_token stop) const {
  HttpResponse answer = TRY(shared_->http.send(request, stop));
  // The Retry-After pause goes to the limiter, which builds the Throttled error; send does not
  // wait that pause out.
  if (is_throttle_status(answer.status)) {
    return std::unexpected(
        shared_->limiter.on_throttled(answer.status, netkit::parse_retry_after(answer.headers)));
  }
  // Server errors say nothing about pacing: the limiter is not told.
  if (answer.status >= 500) {
    return std::unexpected(HttpError::status_error(answer.status, std::move(answer.url)));
  }
  // Every answer that is neither a throttle nor a 5xx, a 404 included, tells the limiter the
  // source answered without throttling.
  shared_->limiter.on_success();
  if (!answer.is_success()) {
    return std::unexpected(HttpError::status_error(answer.status, std::move(answer.url)));
  }
  // Only 2xx bodies are made valid UTF-8, with invalid bytes replaced.
  answer.body = quor_core::utf8::to_lossy(answer.body);
  return answer;
}

}  // namespace store_http
