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

#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "quor-core/time.h"

namespace engine::views {

// In the order of the declared AnalyticsState.
enum class AnalyticsState : std::uint8_t {
  Disconnected,
  NeedsSetup,
  NotLoaded,
  Requested,
  Pending,
  Ready,
  Error,
};

struct AnalyticsTotals {
  std::uint64_t impressions = 0;
  std::uint64_t page_views = 0;
  std::uint64_t downloads = 0;
  double conversion_pct = 0;
};

struct AnalyticsDay {
  std::string day;
  std::uint64_t impressions = 0;
  std::uint64_t page_views = 0;
  std::uint64_t downloads = 0;
};

struct AnalyticsSource {
  std::string_view source;  // one of the declared AnalyticsSourceId values
  std::uint64_t impressions = 0;
  std::uint64_t downloads = 0;
};

struct AnalyticsCountry {
  std::string country;
  std::uint64_t page_views = 0;
  std::uint64_t downloads = 0;
  double conversion_pct = 0;
};

struct AnalyticsKeyword {
  std::string keyword_id;
  std::string label;
  std::optional<std::uint32_t> rank_now;
  std::optional<std::uint32_t> rank_then;
  double search_share_pct = 0;
};

struct StoreAnalytics {
  std::int64_t project_id = 0;
  bool connected = false;
  AnalyticsState state = AnalyticsState::Disconnected;
  std::string_view provider;
  std::uint32_t days = 0;
  AnalyticsTotals totals;
  AnalyticsTotals previous;
  std::vector<AnalyticsDay> daily;
  std::vector<AnalyticsSource> sources;
  std::vector<AnalyticsCountry> countries;
  std::vector<AnalyticsKeyword> keywords;
  bool impressions_available = false;
  bool sources_available = false;
  std::optional<std::string> message;
  std::optional<quor_core::TimePoint> updated_at;
  bool stale = false;
};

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

// Its members in their declared order.
nlohmann::ordered_json to_value(const StoreAnalytics& analytics);

}  // namespace engine::views
