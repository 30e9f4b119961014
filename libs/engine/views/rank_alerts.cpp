/*
 * Serves the user's rank alert list. Each collector reads the time of the last clear and then the
 * alerts after it inside one read_db call, so both reads see the same database state. The alerts
 * are then turned into a JSON array for the page.
 */
#include "engine/views/rank_alerts.h"

#include <nlohmann/json.hpp>

#include "engine/base/db_call.h"
#include "quor-core/try.h"
#include "storage/repos/settings.h"

namespace engine::views {

namespace repos = storage::repos;

namespace {

// A plain function pointer, so any repos function with this signature can be passed as it is; the
// cleared time read from settings is handed over unchanged.
template <typename List>
using Collector = std::expected<List, storage::StorageError> (*)(
    storage::Connection&, std::optional<quor_core::TimePoint> cleared_at);

// The list `collect` gives with the time of the last clear, both read in one
// state.
template <typename List>
std::expected<List, ApiError> collect_since_last_clear(const Engine& engine,
                                                       Collector<List> collect) {
  return read_db(engine.db(), [&](storage::Connection& conn) -> std::expected<List, ApiError> {
    // A failing settings read ends the call before the list is read; storage errors become
    // ApiError through from_storage.
    const auto cleared_at =
        TRY(from_storage(repos::read_setting_time(conn, repos::kAlertsClearedAtKey)));
    return from_storage(collect(conn, cleared_at));
  });
}

}  // namespace

std::expected<std::vector<repos::RankAlert>, ApiError> collect_rank_alerts(const Engine& engine) {
  return collect_since_last_clear(engine, &repos::collect_rank_alerts);
}

std::expected<std::vector<repos::RankAlertRow>, ApiError> collect_rank_alert_rows(
    const Engine& engine) {
  return collect_since_last_clear(engine, &repos::collect_rank_alert_rows);
}

nlohmann::json rank_alerts_to_value(std::span<const repos::RankAlert> alerts) {
  nlohmann::json array = nlohmann::json::array();
  // Keeps the order of the span as given; an empty span yields an empty JSON array, not null.
  for (const repos::RankAlert& alert : alerts) array.push_back(api::to_value(alert));
  return array;
}

}  // namespace engine::views
