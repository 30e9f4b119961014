#pragma once

// The Apple Ads popularity source built from the user's stored credentials,
// checked before it is registered: the org id is a number, no required text
// is blank, and the private key can be read. No network.
#include <expected>

#include "engine/api/action_credentials.h"
#include "engine/base/api_error.h"
#include "popularity/provider.h"

namespace engine {

class Engine;

namespace workflows {

std::expected<popularity::ProviderHandle, ApiError> build_apple_ads_provider(
    const Engine& engine, const api::AppleAdsCredentials& credentials);

}  // namespace workflows
}  // namespace engine
