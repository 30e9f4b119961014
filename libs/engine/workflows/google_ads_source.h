#pragma once

// The Google Ads keyword planner that stored or entered credentials
// connect. No network: the credentials are only checked here.
#include <expected>

#include "engine/api/action_credentials.h"
#include "popularity/error.h"
#include "popularity/provider.h"

namespace engine {

class Engine;

namespace workflows {

// A provider with a client of its own (empty token cache, new pacer) and a
// status that starts unknown. NotConfigured names every blank required
// text; a customer or manager id that is not 10 digits is InvalidInput.
std::expected<popularity::ProviderHandle, popularity::PopularityError> google_ads_provider(
    const Engine& engine, const api::GoogleAdsPlannerCredentials& credentials);

}  // namespace workflows
}  // namespace engine
