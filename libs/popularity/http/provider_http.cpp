/*
 * Builds one client's HTTP bundle and its text-reply path. make_provider_http fails only when
 * popularity_http_client does. send_for_text sends through the retrying pacer, decodes the body as
 * lossy UTF-8, then masks each secret before handing back status and text.
 */
#include "popularity/http/provider_http.h"

#include <utility>

#include "auth/redact.h"
#include "popularity/http/http_client.h"
#include "popularity/http/reply_text.h"
#include "popularity/http/send_with_retry.h"
#include "quor-core/try.h"

namespace popularity::http {

std::expected<ProviderHttp, PopularityError> make_provider_http(
    std::chrono::nanoseconds interval, std::shared_ptr<const quor_core::Clock> clock) {
  // The pacer sits behind a shared_ptr, so copies of the returned bundle pace their requests
  // together.
  return ProviderHttp{TRY(popularity_http_client()), RetrySettings{},
                      std::make_shared<RequestPacer>(interval, std::move(clock))};
}

std::expected<TextReply, PopularityError> send_for_text(
    const ProviderHttp& http, const netkit::HttpRequest& request,
    const std::vector<std::string_view>& secrets, std::stop_token stop) {
  const auto reply =
      TRY(send_with_retry(http.client, http.retry, *http.pacer, request, std::move(stop)));
  // Masking runs on the decoded text; a transport failure returns before any body is read.
  return TextReply{reply.status, auth::redact_secret_values(read_body_text(reply), secrets)};
}

}  // namespace popularity::http
