#pragma once

// The project board: every keyword of a project as a row with a cell per
// tracked market, grouped into the listing, idea and hidden sections, with
// the project's card, its markets and its competitors. Built from the
// database on every call in a fixed number of queries, whatever the number
// of keywords and markets; nothing is cached and nothing is written.
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "engine/views/board_row.h"
#include "engine/views/competitors.h"
#include "engine/views/markets.h"
#include "engine/views/project_summary.h"
#include "quor-core/time.h"

namespace engine::views {

struct BoardSection {
  SectionId id = SectionId::Listing;
  std::vector<BoardRow> rows;  // by keyword id
};

struct Board {
  ProjectSummary project;
  std::vector<MarketView> markets;            // the known ones, in market order
  std::vector<BoardSection> sections;         // listing, idea, hidden
  std::vector<CompetitorRow> competitors;     // in the main market
  CompetitorsByMarket competitors_by_market;  // one entry per project market
  std::optional<quor_core::TimePoint> checked_at;
};

// Every caller looks back 60 days and compares with a page at least 6 days
// older than the latest.
inline constexpr std::uint32_t kBoardHistoryDays = 60;
inline constexpr std::uint32_t kBoardCompareDays = 6;

// The board of the project whose id is given as text (argument "project").
std::expected<Board, ApiError> get_board(const Engine& engine, std::string_view project_id);

// The board of a parsed id, its cells judged by `driver`.
std::expected<Board, ApiError> load_board(const Engine& engine, std::int64_t project_id,
                                          MetricDriver driver);

}  // namespace engine::views
