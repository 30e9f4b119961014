#pragma once

// The alert list the user sees: the newest rank alerts of every project
// since the user last cleared the list.
#include <expected>
#include <span>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/api/rank_alerts.h"
#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "storage/repos/rank_alerts.h"

namespace engine::views {

// At most storage::repos::kMaxRankAlerts alerts, newest first, none created
// at or before the last clear.
std::expected<std::vector<storage::repos::RankAlert>, ApiError> collect_rank_alerts(
    const Engine& engine);
// The rows of the same list, with their exact creation times.
std::expected<std::vector<storage::repos::RankAlertRow>, ApiError> collect_rank_alert_rows(
    const Engine& engine);

// The RankAlert records (api::to_value).
nlohmann::json rank_alerts_to_value(std::span<const storage::repos::RankAlert> alerts);

}  // namespace engine::views
