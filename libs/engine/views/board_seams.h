#pragma once

// What the board and the term view show of records that other views own:
// the metric driver of the settings record, the project card of the
// snapshot, a market row with its potential, and a store app card cleared
// for the page. The two views reach each of them through one call here, so
// that they are wired in one place. A body in board_seams.cpp that stands in
// for a view not built yet says so, and what it leaves out.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/api/json_value.h"
#include "engine/api_error.h"
#include "engine/engine.h"
#include "quor-core/app_summary.h"
#include "quor-core/markets.h"
#include "storage/repos/projects.h"

namespace engine::views {

// Which demand figure drives verdicts and opportunity scores.
enum class MetricDriver : std::uint8_t { Estimate, Popularity };

// "estimate", "popularity".
std::string_view to_text(MetricDriver driver);

// The settings' `metricDriver`.
std::expected<MetricDriver, ApiError> load_metric_driver(const Engine& engine);

// The project's card (ProjectSummary) as the snapshot writes it.
std::expected<api::JsonValue, ApiError> project_card(const Engine& engine,
                                                     const storage::repos::Project& project);

// A row of a store's market table with its potential (MarketInfo).
nlohmann::json market_info_to_json(const quor_core::MarketInfo& market);

// The card with only the icon and store URLs that may reach the page.
quor_core::AppSummary from_store_app(const quor_core::AppSummary& app);

// The text without surrounding white space, ASCII letters in lower case.
std::string trim_to_lowercase(std::string_view text);

}  // namespace engine::views
