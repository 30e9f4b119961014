#pragma once

// What pasted Apple Ads credentials must hold before a provider is built
// from them: no network, only the texts themselves. The platform's own
// answer to them is the provider's connection test.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "engine/api/action_credentials.h"
#include "engine/api_error.h"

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

// The org id first ("Apple Ads org id must be a number"), then every blank
// required text named at once ("not configured: Apple Ads credentials
// missing: team_id, key_id").
std::expected<CheckedAppleAds, ApiError> check_apple_ads_credentials(
    const api::AppleAdsCredentials& credentials);

}  // namespace engine::workflows
