#pragma once

// The one request loop of the advertising clients: every attempt waits for
// the client's pacer; replies of 429, 502, 503 and 504 are repeated after a
// wait (the server's "retry-after" or "ratelimit-reset", else a doubling
// back-off, never above `max_wait`); a transport failure ends the call at
// once. The request is prepared afresh for every attempt.
#include <expected>
#include <stop_token>
#include <string>

#include "netkit/http_client.h"
#include "netkit/http_error.h"
#include "netkit/http_request.h"
#include "popularity/error.h"
#include "popularity/http/request_pacer.h"
#include "popularity/http/retry_settings.h"

namespace popularity::http {

// The final reply of any other status, or Network ("network error:
// timeout") or RateLimited with the last reply's delay when the repeats
// are spent. `stop` ends the pacer's and the retry's waits and the request
// in flight: Cancelled.
std::expected<netkit::HttpResponse, PopularityError> send_with_retry(
    const netkit::HttpClient& client, const RetrySettings& settings, RequestPacer& pacer,
    const netkit::HttpRequest& request, std::stop_token stop = {});

// The one word a Network error tells of a transport failure: "timeout",
// "connection failed", "decode failed" or "request failed". The transport's
// own message may carry a URL with secrets in it, so it is not passed on.
std::string transport_word(const netkit::HttpError& error);

}  // namespace popularity::http
