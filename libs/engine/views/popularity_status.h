#pragma once

// Where each popularity source stands, for the page's popularity settings
// and the bridge alike: the stored accounts, what each connected provider
// knows of itself, and the newest keyword-file import.
#include <chrono>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/api/provider_status.h"
#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "quor-core/time.h"
#include "quor-core/vocab.h"

namespace engine::views {

// The providers have this long, all together, to tell their status.
inline constexpr std::chrono::milliseconds kPopularityStatusBudget = std::chrono::seconds(5);

using api::PopularitySourceStatus;

// Apple Ads, Google Ads and imported, always in that order. A stored
// status beginning "error" outweighs what the provider says. When the
// providers take longer than `budget`, every source is judged without them.
// Only the two database reads can fail.
std::expected<std::vector<PopularitySourceStatus>, ApiError> popularity_status(
    const Engine& engine, std::chrono::milliseconds budget = kPopularityStatusBudget);

// The PopularityProviderStatus records (api::to_value).
nlohmann::json popularity_status_to_value(std::span<const PopularitySourceStatus> statuses);

}  // namespace engine::views
