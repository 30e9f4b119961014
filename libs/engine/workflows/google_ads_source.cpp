/*
 * Builds a Google Ads keyword planner provider from credentials without any network call. The
 * required texts are checked for blanks first. The customer ids are then normalized and the
 * endpoints chosen from the config override or the defaults. Every call makes a new client with
 * its own paced HTTP layer, wrapped in a provider that shares the engine's HTTP clock.
 */
#include "engine/workflows/google_ads_source.h"

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/workflows/blank_texts.h"
#include "popularity/google_ads/customer_id.h"
#include "popularity/google_ads/google_ads_provider.h"
#include "quor-core/try.h"

namespace engine::workflows {
namespace {

namespace google_ads = popularity::google_ads;

// One planner request per second, token requests included.
constexpr auto kGoogleAdsPacing = std::chrono::seconds(1);

// Nothing when every required text holds more than white space, else
// NotConfigured naming the blank ones in order.
std::expected<void, popularity::PopularityError> check_google_ads_texts(
    const api::GoogleAdsPlannerCredentials& c) {
  // The order of this array is the order the blank names appear in the error message.
  const NamedText required[] = {
      {"oauth_client_id", &c.oauth_client_id}, {"oauth_client_secret", &c.oauth_client_secret},
      {"refresh_token", &c.refresh_token},     {"developer_token", &c.developer_token},
      {"customer_id", &c.customer_id},
  };
  // An empty list of names means no required text is blank.
  const std::string blank = blank_text_names(required);
  if (blank.empty()) return {};
  return std::unexpected(
      popularity::PopularityError::NotConfigured{"Google Ads credentials missing: " + blank});
}

}  // namespace

std::expected<popularity::ProviderHandle, popularity::PopularityError> google_ads_provider(
    const Engine& engine, const api::GoogleAdsPlannerCredentials& credentials) {
  TRY(check_google_ads_texts(credentials));
  // The customer id is normalized inside the aggregate, and its error returns at once. The login
  // id stays nullopt unless set below.
  google_ads::GoogleAdsAccount account{
      credentials.oauth_client_id,
      credentials.oauth_client_secret,
      credentials.refresh_token,
      credentials.developer_token,
      TRY(google_ads::normalize_customer_id(credentials.customer_id)),
      std::nullopt};
  // The manager id is normalized only when one was supplied.
  if (credentials.login_customer_id) {
    account.login_customer_id =
        TRY(google_ads::normalize_customer_id(*credentials.login_customer_id));
  }
  // A config override supplies both the token URL and the API base URL; otherwise the stock Google
  // endpoints are used.
  const auto& overridden = engine.config().google_ads_endpoints;
  auto endpoints =
      overridden ? google_ads::GoogleAdsEndpoints{overridden->token_url, overridden->api_base_url}
                 : google_ads::GoogleAdsEndpoints::google();
  const auto& clock = engine.http().clock();
  // The client's HTTP layer is paced at kGoogleAdsPacing and driven by the engine's HTTP clock.
  // The provider gets that same clock.
  auto client = std::make_shared<const google_ads::GoogleAdsClient>(
      std::move(account), std::move(endpoints),
      TRY(popularity::http::make_provider_http(kGoogleAdsPacing, clock)));
  return std::make_shared<const google_ads::GoogleAdsProvider>(std::move(client), clock);
}

}  // namespace engine::workflows
