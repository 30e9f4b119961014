#pragma once

// The HTTP side of one advertising client: its HTTP client, retry settings
// and pacer, made together and shared by all of its requests. A rebuilt
// registry makes new ones, so a slow-down noted on a client ends with it.
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "netkit/http_client.h"
#include "netkit/http_request.h"
#include "popularity/error.h"
#include "popularity/http/request_pacer.h"
#include "popularity/http/retry_settings.h"
#include "quor-core/clock.h"

namespace popularity::http {

struct ProviderHttp {
  netkit::HttpClient client;
  RetrySettings retry;
  std::shared_ptr<RequestPacer> pacer;
};

// The popularity HTTP client with the default retry settings and a pacer of
// `interval` on `clock`.
std::expected<ProviderHttp, PopularityError> make_provider_http(
    std::chrono::nanoseconds interval, std::shared_ptr<const quor_core::Clock> clock);

// A final reply with its body as text, the client's secrets already
// removed: nothing downstream, JSON decoding included, sees them.
struct TextReply {
  std::uint16_t status = 0;
  std::string text;

  bool is_success() const { return status >= 200 && status <= 299; }
};

// send_with_retry, read_body_text, then auth::redact_secret_values.
std::expected<TextReply, PopularityError> send_for_text(
    const ProviderHttp& http, const netkit::HttpRequest& request,
    const std::vector<std::string_view>& secrets, std::stop_token stop = {});

}  // namespace popularity::http
