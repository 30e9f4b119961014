#pragma once

// The libcurl side of HttpClient: one transfer per call, with the client's
// fixed settings. Cookies, DNS answers and TLS sessions live in one share
// handle; connections stay open in a pool of reused transfer handles
// (libcurl's shared connection cache is documented as unsafe across
// concurrent threads).
#include <array>
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include <curl/curl.h>

#include "netkit/headers.h"
#include "netkit/http_error.h"
#include "netkit/http_request.h"
#include "netkit/proxy_mode.h"

namespace netkit {

// Answers that say "you ask too often"; their bodies are never read.
inline bool is_throttle_status(std::uint16_t status) {
  return status == 429 || status == 403;
}

struct TransportSettings {
  std::string user_agent;
  Headers default_headers;
  ProxyMode proxy;
  std::chrono::nanoseconds timeout;
};

// A request checked and resolved for sending.
struct PreparedRequest {
  HttpMethod method;
  std::string url;  // with the query pairs appended
  Headers headers;  // the request's, then the client's defaults it does not override
  std::optional<std::string> body;
};

// The final answer of one transfer, after redirects.
struct RawAnswer {
  std::uint16_t status = 0;
  std::string url;
  Headers headers;
  std::string body;  // undecoded bytes; empty for throttle answers
};

class CurlTransport {
 public:
  // Fails with HttpError::Config on a bad user agent, default header or
  // proxy, or when libcurl cannot start.
  static std::expected<std::unique_ptr<CurlTransport>, HttpError> create(
      TransportSettings settings);
  ~CurlTransport();
  CurlTransport(const CurlTransport&) = delete;
  CurlTransport& operator=(const CurlTransport&) = delete;

  // Checks headers and URL and appends the query: HttpError::InvalidRequest
  // when the request cannot be sent.
  std::expected<PreparedRequest, HttpError> prepare(const HttpRequest& request) const;

  // One transfer. Fails with Timeout, Transport or Cancelled; a throttle
  // answer is returned even when its body broke off.
  std::expected<RawAnswer, HttpError> perform(const PreparedRequest& request,
                                              std::stop_token stop) const;

 private:
  explicit CurlTransport(TransportSettings settings);

  CURL* new_handle() const;
  CURL* take_handle() const;
  void return_handle(CURL* easy) const;
  static void configure(CURL* easy, const PreparedRequest& request, curl_slist* headers,
                        void* transfer, char* error_buffer);

  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self);
  static void unlock(CURL*, curl_lock_data data, void* self);

  const TransportSettings settings_;
  CURLSH* share_ = nullptr;
  mutable std::array<std::mutex, CURL_LOCK_DATA_LAST> share_locks_;
  mutable std::mutex idle_mutex_;
  mutable std::vector<CURL*> idle_;
};

}  // namespace netkit
