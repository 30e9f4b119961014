#pragma once

// A plain HTTP client: any method, headers both ways, and every final answer
// returned whatever its status, error bodies included. It sends each request
// once: pacing, retries and what a status means are the caller's (the store
// clients go through store_http::PacedHttpClient). Copies share one
// transport: its connection pool, cookie jar, DNS answers and TLS sessions.
#include <expected>
#include <memory>
#include <stop_token>

#include "netkit/http_config.h"
#include "netkit/http_error.h"
#include "netkit/http_request.h"

namespace netkit {

class CurlTransport;

class HttpClient {
 public:
  // Fails only with HttpError::Config: a bad user agent, default header or
  // proxy, or a transport that cannot start.
  static std::expected<HttpClient, HttpError> build(HttpConfig config);

  // Checks `request` and resolves it for sending (query appended, the
  // client's default headers added); InvalidRequest when it cannot be sent.
  // A caller that sends one request several times prepares it once.
  std::expected<PreparedRequest, HttpError> prepare(const HttpRequest& request) const;

  // One transfer: the final answer after redirects, whatever its status.
  // Fails with Timeout, Transport, or Cancelled when `stop` ends it.
  std::expected<HttpResponse, HttpError> send(const PreparedRequest& request,
                                              std::stop_token stop = {}) const;
  // prepare, then send.
  std::expected<HttpResponse, HttpError> send(const HttpRequest& request,
                                              std::stop_token stop = {}) const;

 private:
  explicit HttpClient(std::shared_ptr<const CurlTransport> transport);

  std::shared_ptr<const CurlTransport> transport_;
};

}  // namespace netkit
