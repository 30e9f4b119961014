/*
 * Builds and sends one Apple Ads API request: the base URL with its trailing slashes removed, then
 * the path, an optional x-ap-context header naming the ad account, and an optional JSON body. Each
 * attempt copies the request and adds the current bearer token, so a retry after a 401 does not
 * carry the old token. A second 401 becomes AuthFailed, a 403 becomes Forbidden, and any other
 * non-success becomes Upstream with an excerpt of the body.
 */
#include "popularity/apple_ads/client.h"
#include "popularity/http/reply_text.h"
#include "popularity/http/request_decorations.h"
#include "quor-core/try.h"

namespace popularity::apple_ads {

AppleAdsClient::AppleAdsClient(AppleAdsSettings settings, http::ProviderHttp http)
    : settings_(std::move(settings)),
      http_(std::move(http)),
      token_(http_.pacer->clock()),
      ad_account_(settings_.org_id) {}

std::expected<std::string, PopularityError> AppleAdsClient::api_request(
    Method method, std::string_view path, std::optional<std::uint64_t> ad_account,
    std::optional<std::string> json_body, std::stop_token stop) const {
  std::string_view base = settings_.api_base_url;
  while (base.ends_with('/')) base.remove_suffix(1);
  netkit::HttpRequest request(std::string(base) + std::string(path));
  request.method = method == Method::Post ? netkit::HttpMethod::Post : netkit::HttpMethod::Get;
  if (ad_account) {
    request.headers.emplace_back("x-ap-context", "adAccountId=" + std::to_string(*ad_account));
  }
  if (json_body) http::set_json_body(request, *std::move(json_body));

  http::TextReply reply;
  // At most two attempts.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const std::string token = TRY(access_token(stop));
    netkit::HttpRequest attempt_request = request;
    http::add_bearer(attempt_request, token);
    reply =
        TRY(http::send_for_text(http_, attempt_request, {settings_.private_key_pem, token}, stop));
    // Any status other than 401 ends the loop, whether it is a success or not.
    if (reply.status != 401) break;
    if (attempt == 0) clear_token();  // refused: one more try with a new token
  }

  if (reply.is_success()) return std::move(reply.text);
  if (reply.status == 401) {
    return std::unexpected(PopularityError::AuthFailed{"Apple Ads rejected the token: " +
                                                       http::body_excerpt(reply.text)});
  }
  if (reply.status == 403) {
    return std::unexpected(PopularityError::Forbidden{"Apple Ads API role lacks access: " +
                                                      http::body_excerpt(reply.text)});
  }
  return std::unexpected(PopularityError::Upstream{reply.status, http::body_excerpt(reply.text)});
}

}  // namespace popularity::apple_ads
