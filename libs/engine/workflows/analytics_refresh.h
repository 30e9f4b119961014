#pragma once

// Store analytics of the user's own apps: the refresh that imports them
// from the developer console owning the app, and the Play Console reports
// bucket a Google Play app needs first. Both run in the action's own task.
#include <chrono>
#include <cstdint>
#include <expected>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/api_error.h"
#include "engine/core/engine.h"

namespace engine::workflows {

// How many report units the sync record remembers: the newest ones.
inline constexpr std::size_t kSeenLimit = 1000;

// console_not_connected "Connect the developer console account that owns
// this app to see its store analytics." with connect_console.
ApiError analytics_not_connected_error();

// Imports the store analytics of one own app and records how it went in the
// project's sync record. App Store: the daily reports not imported before,
// added to the stored counts together with their ids in one transaction.
// Google Play: the monthly store-performance reports of the last 180 days,
// each replacing the days it covers; a month more than 4 days over is final
// and not read again. Refreshes of one project take turns, so none imports
// what another is importing. Gives the project id.
std::expected<std::int64_t, ApiError> refresh_store_analytics(const Engine& engine,
                                                              std::string_view project_id,
                                                              std::stop_token stop = {});

// Stores the reports bucket of a pasted name or gs:// URI for the Google
// Play project's console account, then drops the project's analytics so
// that the next refresh starts afresh; a refresh under way ends first.
// Gives the project id.
std::expected<std::int64_t, ApiError> connect_reports_bucket(const Engine& engine,
                                                             std::string_view project_id,
                                                             std::string_view bucket,
                                                             std::stop_token stop = {});

// The months whose reports cover the 180 days up to `today`, newest first:
// from today's month back to the one holding the day 180 days before.
std::vector<std::chrono::year_month> report_months_back(std::chrono::year_month_day today);

// "m:YYYYMM", the seen-list key of a final month.
std::string report_month_key(std::chrono::year_month month);

// Keeps the last kSeenLimit entries.
void trim_seen_list(std::vector<std::string>& seen);

}  // namespace engine::workflows
