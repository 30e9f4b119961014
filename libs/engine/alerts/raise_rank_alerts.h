#pragma once

// Rank alerts: after a rank check, each phrase's rank today is compared
// with its rank on the newest earlier day it was searched, and notable
// moves (into or out of the top 3 or top 10, or a jump of at least the
// user's threshold) are stored once per keyword, market and day, shown as
// OS notifications when the user wants them, and announced on
// "alerts://rank".
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/api/rank_alerts.h"
#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "engine/settings/settings.h"
#include "storage/repos/projects.h"
#include "storage/repos/snapshots.h"

namespace engine::alerts {

using api::RankAlertEvent;
using api::RankAlertKind;

// A rank as alerts write it: "#3", or "unranked" when absent.
std::string rank_text(std::optional<std::uint32_t> rank);

// One phrase a check looked up successfully.
struct RankObservation {
  std::string country;
  std::string phrase;
  storage::repos::SerpSnapshot current;
  // The newest page of the search from a day before current's; none when
  // the phrase was never searched before.
  std::optional<storage::repos::SerpSnapshot> previous;
};

// The 1-based place of `app_id` among the page's results (the first one
// when it repeats); none when it is not there.
std::optional<std::uint32_t> rank_of(const storage::repos::SerpSnapshot& page,
                                     std::string_view app_id);

// The alert a move from `from` to `to` raises under `settings`, if any:
// crossings of the top 3 and top 10 first, then a move of at least the
// threshold (0 counts as 1) between two ranks. Moves that stay below
// onlyTop at both ends raise nothing.
std::optional<RankAlertKind> rank_alert_kind(std::optional<std::uint32_t> from,
                                             std::optional<std::uint32_t> to,
                                             const settings::AlertSettings& settings);

// The alerts new today, in observation order, once each is stored,
// notified and announced. Nothing for a project without a store app or
// when alerts are off; an observation whose phrase no term of the project
// has in that country (ignoring ASCII case) raises nothing, nor does one
// whose keyword already has an alert in that country for current's day.
// A storage failure ends the call; alerts raised before it stay.
std::expected<std::vector<RankAlertEvent>, ApiError> raise_rank_alerts(
    const Engine& engine, const storage::repos::Project& project,
    std::span<const RankObservation> observations);

}  // namespace engine::alerts
