#pragma once

// The libcurl side of HttpClient: one transfer per call, with the client's
// fixed settings. Cookies, DNS answers and TLS sessions live in one share
// handle; connections stay open in a pool of reused transfer handles
// (libcurl's shared connection cache is documented as unsafe across
// concurrent threads).
#include <array>
#include <expected>
#include <memory>
#include <mutex>
#include <stop_token>
#include <vector>

#include <curl/curl.h>

#include "netkit/http_config.h"
#include "netkit/http_error.h"
#include "netkit/http_request.h"

namespace netkit {

class CurlTransport {
 public:
  // Fails with HttpError::Config on a bad user agent, default header or
  // proxy, or when libcurl cannot start.
  static std::expected<std::unique_ptr<CurlTransport>, HttpError> create(HttpConfig config);
  ~CurlTransport();
  CurlTransport(const CurlTransport&) = delete;
  CurlTransport& operator=(const CurlTransport&) = delete;

  // Checks headers and URL and appends the query: HttpError::InvalidRequest
  // when the request cannot be sent.
  std::expected<PreparedRequest, HttpError> prepare(const HttpRequest& request) const;

  // One transfer. Fails with Timeout, Transport or Cancelled.
  std::expected<HttpResponse, HttpError> perform(const PreparedRequest& request,
                                                 std::stop_token stop) const;

 private:
  explicit CurlTransport(HttpConfig config);

  CURL* new_handle() const;
  CURL* take_handle() const;
  void return_handle(CURL* easy) const;
  static void configure(CURL* easy, const PreparedRequest& request, curl_slist* headers,
                        void* transfer, char* error_buffer);

  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self);
  static void unlock(CURL*, curl_lock_data data, void* self);

  const HttpConfig config_;
  CURLSH* share_ = nullptr;
  mutable std::array<std::mutex, CURL_LOCK_DATA_LAST> share_locks_;
  mutable std::mutex idle_mutex_;
  mutable std::vector<CURL*> idle_;
};

}  // namespace netkit
