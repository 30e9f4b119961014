/*
 * Talks to Google's OAuth token endpoint and to the keyword planner for one customer. access_token
 * serves the token cached in AccessTokens and hands it request_token, which trades the refresh
 * token for a new one. historical_metrics builds the planner request once, then authorizes a copy
 * with the current token. On a first 401 it drops the cached token and tries once more. Each send
 * gets the list of secrets in play, including the access token when there is one.
 */
#include "popularity/google_ads/google_ads_client.h"

#include <algorithm>
#include <chrono>

#include <nlohmann/json.hpp>

#include "popularity/http/request_decorations.h"
#include "popularity/http/token_response.h"
#include "quor-core/try.h"

namespace popularity::google_ads {
namespace {

std::string planner_body(std::span<const std::string> phrases, std::uint32_t language_id,
                         std::uint32_t geo_target_id) {
  // nlohmann::json writes keys in byte order, which is the order the planner
  // documents them in.
  nlohmann::json body = {
      {"geoTargetConstants", {"geoTargetConstants/" + std::to_string(geo_target_id)}},
      {"includeAdultKeywords", false},
      {"keywordPlanNetwork", "GOOGLE_SEARCH"},
      {"keywords", phrases},
      {"language", "languageConstants/" + std::to_string(language_id)},
  };
  // Compact output; invalid UTF-8 in a phrase is replaced instead of raising an exception.
  return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

GoogleAdsEndpoints GoogleAdsEndpoints::google() {
  return {"https://oauth2.googleapis.com/token", "https://googleads.googleapis.com"};
}

GoogleAdsClient::GoogleAdsClient(GoogleAdsAccount account, GoogleAdsEndpoints endpoints,
                                 http::ProviderHttp http)
    : account_(std::move(account)),
      endpoints_(std::move(endpoints)),
      http_(std::move(http)),
      token_(http_.pacer->clock()) {}

std::expected<std::string, PopularityError> GoogleAdsClient::access_token(
    std::stop_token stop) const {
  // request_token is passed in as the way to get a new token; stop is captured by reference for
  // that call.
  return token_.get([this, &stop] { return request_token(stop); });
}

void GoogleAdsClient::clear_token() const {
  token_.clear();
}

std::expected<http::FreshToken, PopularityError> GoogleAdsClient::request_token(
    std::stop_token stop) const {
  netkit::HttpRequest request(endpoints_.token_url);
  request.method = netkit::HttpMethod::Post;
  // A refresh-token grant sent as a form body, so the client secret and refresh token travel in
  // the body, not in headers.
  http::set_form_body(request, {{"grant_type", "refresh_token"},
                                {"client_id", account_.oauth_client_id},
                                {"client_secret", account_.oauth_client_secret},
                                {"refresh_token", account_.refresh_token}});
  const auto reply = TRY(http::send_for_text(
      http_, request,
      {account_.oauth_client_secret, account_.refresh_token, account_.developer_token},
      std::move(stop)));
  return http::fresh_token_from(reply, "Google rejected the OAuth refresh token");
}

std::string GoogleAdsClient::planner_url() const {
  std::string_view base = endpoints_.api_base_url;
  while (base.ends_with('/')) base.remove_suffix(1);
  // For example, customer 1234567890 gives
  // <base>/v26/customers/1234567890:generateKeywordHistoricalMetrics.
  return std::string(base) + "/" + std::string(kGoogleAdsApiVersion) + "/customers/" +
         account_.customer_id + ":generateKeywordHistoricalMetrics";
}

std::expected<HistoricalMetricsResponse, PopularityError> GoogleAdsClient::historical_metrics(
    std::span<const std::string> phrases, std::uint32_t language_id, std::uint32_t geo_target_id,
    std::stop_token stop) const {
  // An empty batch returns an empty response without getting a token or sending a request.
  if (phrases.empty()) return HistoricalMetricsResponse{};
  netkit::HttpRequest request(planner_url());
  request.method = netkit::HttpMethod::Post;
  // The developer token and manager id go out as typed; a line break in
  // either makes the request unsendable rather than a second header.
  request.headers.emplace_back("developer-token", account_.developer_token);
  // Sent only when the account names a manager.
  if (account_.login_customer_id) {
    request.headers.emplace_back("login-customer-id", *account_.login_customer_id);
  }
  http::set_json_body(request, planner_body(phrases, language_id, geo_target_id));

  // attempt counts sends. A 401 on the first send clears the cached token so access_token fetches
  // a new one. A 401 on the second send goes to read_planner_reply like any other status.
  for (int attempt = 0;; ++attempt) {
    const std::string token = TRY(access_token(stop));
    // Each attempt authorizes a fresh copy, so the retry starts from the request without any
    // bearer header.
    netkit::HttpRequest authorized = request;
    http::add_bearer(authorized, token);
    // The current access token joins the secrets listed for this send.
    const auto reply = TRY(http::send_for_text(
        http_, authorized,
        {account_.oauth_client_secret, account_.refresh_token, account_.developer_token, token},
        stop));
    if (reply.status == 401 && attempt == 0) {
      clear_token();
      continue;
    }
    return read_planner_reply(reply.status, reply.text);
  }
}

}  // namespace popularity::google_ads
