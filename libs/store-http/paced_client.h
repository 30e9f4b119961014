#pragma once

// The one HTTP client of the public store endpoints, over the plain
// netkit::HttpClient: paced per request source, throttle-aware, retrying
// what may pass on a second try, and holding the stores' rules: 403 and 429
// mean "too many requests" (their bodies are never read), and answers are
// read as UTF-8 text. Copies share everything (transport, cookie jar,
// limiter, clock).
#include <expected>
#include <memory>
#include <stop_token>
#include <string_view>

#include "netkit/http_client.h"
#include "netkit/http_error.h"
#include "netkit/http_request.h"
#include "quor-core/clock.h"
#include "store-http/paced_config.h"
#include "store-http/rate_limiter.h"

namespace store_http {

class PacedHttpClient {
 public:
  // Fails only with HttpError::Config. Without a clock the client gets a
  // SystemClock whose origin is now.
  static std::expected<PacedHttpClient, netkit::HttpError> build(
      PacedHttpConfig config, std::shared_ptr<const quor_core::Clock> clock = nullptr);

  // Sends `request` paced under `source` ("apple-search", "google-play",
  // ...). Returns the 2xx answer, its body with invalid UTF-8 replaced by
  // U+FFFD, or the error of the last attempt; time-outs, transport failures
  // and 5xx answers are retried with growing delays until the retry
  // policy's deadline, other answers outside 2xx are Status errors. A 429
  // or 403 comes back at once as Throttled with the pause to observe; send
  // never waits that pause out. `stop` ends the call early (Cancelled).
  std::expected<netkit::HttpResponse, netkit::HttpError> send(std::string_view source,
                                                              const netkit::HttpRequest& request,
                                                              std::stop_token stop = {}) const;

  RateLimiter& limiter() const;
  const std::shared_ptr<const quor_core::Clock>& clock() const;

 private:
  struct Shared;
  explicit PacedHttpClient(std::shared_ptr<Shared> shared);

  std::expected<netkit::HttpResponse, netkit::HttpError> attempt(
      const netkit::PreparedRequest& request, std::stop_token stop) const;

  std::shared_ptr<Shared> shared_;
};

}  // namespace store_http
