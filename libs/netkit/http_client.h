#pragma once

// The one HTTP client for the public store endpoints: paced per request
// source, throttle-aware, retrying what may pass on a second try. Copies
// share everything (transport, cookie jar, limiter, clock).
#include <expected>
#include <memory>
#include <stop_token>
#include <string_view>

#include "netkit/http_config.h"
#include "netkit/http_error.h"
#include "netkit/http_request.h"
#include "netkit/rate_limiter.h"
#include "quor-core/clock.h"

namespace netkit {

struct PreparedRequest;

class HttpClient {
 public:
  // Fails only with HttpError::Config. Without a clock the client gets a
  // quor_core::SystemClock whose origin is now.
  static std::expected<HttpClient, HttpError> build(
      HttpConfig config, std::shared_ptr<const quor_core::Clock> clock = nullptr);

  // Sends `request` paced under `source` ("apple-search", "google-play",
  // ...). Returns the 2xx answer, or the error of the last attempt; time-outs,
  // transport failures and 5xx answers are retried with growing delays.
  // A 429 or 403 comes back at once as Throttled with the pause to observe;
  // send never waits that pause out. `stop` ends the call early (Cancelled).
  std::expected<HttpResponse, HttpError> send(std::string_view source, const HttpRequest& request,
                                              std::stop_token stop = {}) const;

  RateLimiter& limiter() const;
  const std::shared_ptr<const quor_core::Clock>& clock() const;

 private:
  struct Shared;
  explicit HttpClient(std::shared_ptr<Shared> shared);

  std::expected<HttpResponse, HttpError> attempt(std::string_view source,
                                                 const PreparedRequest& request,
                                                 std::stop_token stop) const;

  std::shared_ptr<Shared> shared_;
};

}  // namespace netkit
