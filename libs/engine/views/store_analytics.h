#pragma once

// The store analytics of one project over a number of days, from what the
// refreshes imported: totals against the period before, the daily series,
// traffic sources, top countries and the tracked phrases' estimated share
// of search downloads, with whether the import is due again. Never touches
// the network.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/api/store_analytics.h"
#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "quor-core/time.h"

namespace engine::views {

using api::AnalyticsCountry;
using api::AnalyticsDay;
using api::AnalyticsKeyword;
using api::AnalyticsSource;
using api::AnalyticsState;
using api::AnalyticsTotals;
using api::StoreAnalytics;
using api::to_value;

// The longest an import stays fresh; the page refreshes older ones.
inline constexpr std::chrono::seconds kAnalyticsFreshFor{12 * 60 * 60};
inline constexpr std::uint32_t kMaxAnalyticsDays = 180;

// The view of the project (argument "project") over `days` (1 to 180, else
// invalid_input "days must be between 1 and 180").
std::expected<StoreAnalytics, ApiError> build_store_analytics(const Engine& engine,
                                                              std::string_view project_id,
                                                              std::uint32_t days);

// True once the sync is kAnalyticsFreshFor old, in whole seconds; a sync
// time in the future is fresh.
bool sync_is_stale(quor_core::TimePoint now, quor_core::TimePoint synced_at);

}  // namespace engine::views
