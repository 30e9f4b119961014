#pragma once

// The Google Ads keyword planner for one customer: access tokens from the
// user's refresh token, and the historical search volumes of a batch of
// phrases in one language and country. Shared by reference count by the
// provider; safe to call from several threads at once. A `stop` ends an
// operation's waits and requests: PopularityError::Cancelled.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "popularity/error.h"
#include "popularity/google_ads/planner_reply.h"
#include "popularity/http/access_tokens.h"
#include "popularity/http/provider_http.h"

namespace popularity::google_ads {

// The account as the client uses it; the ids already normalised to 10
// digits.
struct GoogleAdsAccount {
  std::string oauth_client_id;
  std::string oauth_client_secret;
  std::string refresh_token;
  std::string developer_token;
  std::string customer_id;
  std::optional<std::string> login_customer_id;  // the manager account, when there is one
};

struct GoogleAdsEndpoints {
  std::string token_url;
  std::string api_base_url;  // a host URL; its trailing slashes are ignored

  // Google's own.
  static GoogleAdsEndpoints google();
};

inline constexpr std::string_view kGoogleAdsApiVersion = "v26";
// Phrases per planner request.
inline constexpr std::size_t kPlannerBatchSize = 1000;

class GoogleAdsClient {
 public:
  GoogleAdsClient(GoogleAdsAccount account, GoogleAdsEndpoints endpoints, http::ProviderHttp http);

  // The cached access token while it is usable, else a new one.
  std::expected<std::string, PopularityError> access_token(std::stop_token stop = {}) const;
  void clear_token() const;

  // The planner's metrics of one batch. An empty batch sends nothing. A 401
  // is answered once with a new token.
  std::expected<HistoricalMetricsResponse, PopularityError> historical_metrics(
      std::span<const std::string> phrases, std::uint32_t language_id, std::uint32_t geo_target_id,
      std::stop_token stop = {}) const;

  const std::string& customer_id() const { return account_.customer_id; }

 private:
  std::expected<http::FreshToken, PopularityError> request_token(std::stop_token stop) const;
  std::string planner_url() const;

  const GoogleAdsAccount account_;
  const GoogleAdsEndpoints endpoints_;
  const http::ProviderHttp http_;
  mutable http::AccessTokens token_;
};

}  // namespace popularity::google_ads
