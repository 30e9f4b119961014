#include "netkit/http_client.h"

#include <limits>
#include <string>
#include <utility>

#include "netkit/curl_transport.h"
#include "netkit/retry_after.h"
#include "quor-core/log.h"
#include "quor-core/text/utf8.h"

namespace netkit {
namespace {

using std::chrono::nanoseconds;

// base x attempt squared, at most `cap`; saturates instead of overflowing.
nanoseconds retry_delay(const RetryPolicy& policy, std::uint32_t attempt) {
  const auto squared = static_cast<std::uint64_t>(attempt) * attempt;
  const auto base = static_cast<std::uint64_t>(std::max(policy.base.count(), std::int64_t{0}));
  std::uint64_t product = 0;
  if (__builtin_mul_overflow(base, squared, &product) ||
      product > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return policy.cap;
  }
  return std::min(nanoseconds(static_cast<std::int64_t>(product)), policy.cap);
}

bool is_success(std::uint16_t status) {
  return status >= 200 && status <= 299;
}

void log_retry(std::string_view source, const std::string& url, std::uint32_t retry,
               const HttpError& error) {
  namespace log = quor_core::log;
  if (!log::enabled(log::Level::Debug, "netkit::client")) return;
  log::debug("netkit::client", "retrying request",
             {{"channel", std::string(source)},
              {"url", url},
              {"retry", std::to_string(retry)},
              {"error", error.message()}});
}

}  // namespace

struct HttpClient::Shared {
  Shared(std::unique_ptr<CurlTransport> transport_in,
         std::shared_ptr<const quor_core::Clock> clock_in, LimiterConfig limiter_config,
         RetryPolicy retry_in)
      : transport(std::move(transport_in)),
        clock(std::move(clock_in)),
        limiter(limiter_config, clock),
        retry(retry_in) {}

  const std::unique_ptr<CurlTransport> transport;
  const std::shared_ptr<const quor_core::Clock> clock;
  RateLimiter limiter;
  const RetryPolicy retry;
};

HttpClient::HttpClient(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

std::expected<HttpClient, HttpError> HttpClient::build(
    HttpConfig config, std::shared_ptr<const quor_core::Clock> clock) {
  if (!clock) clock = std::make_shared<quor_core::SystemClock>();
  auto transport =
      CurlTransport::create({std::move(config.user_agent), std::move(config.default_headers),
                             std::move(config.proxy), config.request_timeout});
  if (!transport) return std::unexpected(std::move(transport).error());
  return HttpClient(std::make_shared<Shared>(std::move(*transport), std::move(clock),
                                             config.limiter, config.retry));
}

RateLimiter& HttpClient::limiter() const {
  return shared_->limiter;
}

const std::shared_ptr<const quor_core::Clock>& HttpClient::clock() const {
  return shared_->clock;
}

std::expected<HttpResponse, HttpError> HttpClient::send(std::string_view source,
                                                        const HttpRequest& request,
                                                        std::stop_token stop) const {
  auto prepared = shared_->transport->prepare(request);
  if (!prepared) return std::unexpected(std::move(prepared).error());
  const RetryPolicy& retry = shared_->retry;
  for (std::uint32_t retries = 0;; ++retries) {
    auto result = attempt(source, *prepared, stop);
    if (result || !result.error().is_retryable() || retries >= retry.max_retries) return result;
    log_retry(source, request.url, retries + 1, result.error());
    if (!shared_->clock->sleep(retry_delay(retry, retries + 1), stop)) {
      return std::unexpected(HttpError::cancelled());
    }
  }
}

// One paced try: no retries here.
std::expected<HttpResponse, HttpError> HttpClient::attempt(std::string_view source,
                                                           const PreparedRequest& request,
                                                           std::stop_token stop) const {
  const nanoseconds wait = shared_->limiter.acquire(source);
  if (wait > nanoseconds::zero() && !shared_->clock->sleep(wait, stop)) {
    return std::unexpected(HttpError::cancelled());
  }
  auto answer = shared_->transport->perform(request, stop);
  if (!answer) return std::unexpected(std::move(answer).error());
  if (is_throttle_status(answer->status)) {
    return std::unexpected(
        shared_->limiter.on_throttled(answer->status, parse_retry_after(answer->headers)));
  }
  // Server errors say nothing about pacing: the limiter is not told.
  if (answer->status >= 500) {
    return std::unexpected(HttpError::status_error(answer->status, std::move(answer->url)));
  }
  shared_->limiter.on_success();
  if (!is_success(answer->status)) {
    return std::unexpected(HttpError::status_error(answer->status, std::move(answer->url)));
  }
  return HttpResponse{answer->status, std::move(answer->url),
                      quor_core::utf8::to_lossy(answer->body)};
}

}  // namespace netkit
