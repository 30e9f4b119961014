#pragma once

// What the pasted credentials of an advertising account must hold before
// a provider is built from them: no network, only the texts themselves.
// The platform's own answer to them is the provider's connection test.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "engine/api/action_credentials.h"
#include "engine/api_error.h"
#include "popularity/error.h"

namespace engine::workflows {

// The Apple Ads values a client is made of, trimmed; the private key stays
// as pasted and is read by the client's own key reader.
struct CheckedAppleAds {
  std::optional<std::uint64_t> org_id;  // none: discovered from the API user's accounts
  std::string client_id;
  std::string team_id;
  std::string key_id;

  friend bool operator==(const CheckedAppleAds&, const CheckedAppleAds&) = default;
};

// The Google Ads customer ids, normalised to their 10 digits.
struct CheckedGoogleAds {
  std::string customer_id;
  std::optional<std::string> login_customer_id;

  friend bool operator==(const CheckedGoogleAds&, const CheckedGoogleAds&) = default;
};

// The org id first ("Apple Ads org id must be a number"), then every blank
// required text named at once ("not configured: Apple Ads credentials
// missing: team_id, key_id").
std::expected<CheckedAppleAds, ApiError> check_apple_ads_credentials(
    const api::AppleAdsCredentials& credentials);

// Every blank required text named at once, then the customer id and the
// login customer id (an empty one included) as normalize_customer_id reads
// them.
std::expected<CheckedGoogleAds, ApiError> check_google_ads_credentials(
    const api::GoogleAdsPlannerCredentials& credentials);

// "123-456-7890" and "123 456 7890" give "1234567890": spaces and hyphens
// go, exactly ten ASCII digits must stay.
std::expected<std::string, popularity::PopularityError> normalize_customer_id(
    std::string_view text);

}  // namespace engine::workflows
