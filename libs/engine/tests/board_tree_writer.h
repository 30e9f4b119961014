/*
 * Converts the board view types into a nlohmann::json tree, one tree_of overload per type, built
 * bottom-up from Point through Cell, BoardRow and BoardSection to Board. Optionals become JSON
 * null through or_null, enums become their text names, averages pass through whole_number and
 * timestamps use RFC 3339 seconds. Members are listed in a fixed order, but nlohmann's default
 * object keeps keys sorted, so the dumped text depends only on keys and values.
 */
#pragma once

// The board written as a nlohmann value tree and dumped, as get_board wrote
// it before board_json_text: the golden the text writer must match byte
// for byte, and the "before" of the board benchmark.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/base/json_writers.h"
#include "engine/settings/settings.h"
#include "engine/views/board.h"

namespace engine::testing {

// The day is formatted by storage; rank, volume and difficulty are null when absent.
inline nlohmann::json tree_of(const views::Point& point) {
  return nlohmann::json{{"day", storage::format_day(point.day)},
                        {"rank", or_null(point.rank)},
                        {"volume", or_null(point.volume)},
                        {"difficulty", or_null(point.difficulty)}};
}

inline nlohmann::json tree_of(const std::optional<views::CellPopularity>& popularity) {
  // A missing popularity writes JSON null, not an empty object.
  if (!popularity) return nullptr;
  return nlohmann::json{{"score", popularity->score},
                        {"raw", whole_number(popularity->raw)},
                        {"source", engine::to_value(popularity->source)}};
}

inline nlohmann::json tree_of(const views::Cell& cell) {
  // Starting as an empty array makes a cell without points write [] instead of null.
  nlohmann::json history = nlohmann::json::array();
  for (const views::Point& point : cell.history) history.push_back(tree_of(point));
  // estimate is a nested object of two nullable members; verdict, demandSource and calibration are
  // written as text names.
  return nlohmann::json{
      {"phrase", cell.phrase},
      {"rank", or_null(cell.rank)},
      {"prevRank", or_null(cell.prev_rank)},
      {"history", std::move(history)},
      {"estimate",
       {{"volume", or_null(cell.estimate.volume)},
        {"difficulty", or_null(cell.estimate.difficulty)}}},
      {"popularity", tree_of(cell.popularity)},
      {"verdict", quor_core::to_text(cell.verdict)},
      {"checked", cell.checked},
      {"overridden", cell.overridden},
      {"opportunity", or_null(cell.opportunity)},
      {"demandSource", settings::enum_name(cell.demand_source)},
      {"calibration", views::to_text(cell.calibration)},
  };
}

inline nlohmann::json tree_of(const views::RowSummary& s) {
  return nlohmann::json{
      {"top10", s.top10},
      {"ranked", s.ranked},
      {"markets", s.markets},
      {"bestRank", or_null(s.best_rank)},
      {"avgVolume", or_null(s.avg_volume.transform(whole_number))},
      {"avgDifficulty", or_null(s.avg_difficulty.transform(whole_number))},
      {"avgPopularity", or_null(s.avg_popularity.transform(whole_number))},
      {"reviewsMedian", or_null(s.reviews_median)},
      {"verdict", quor_core::to_text(s.verdict)},
      {"addedAt", quor_core::rfc3339_seconds(s.added_at)},
  };
}

inline nlohmann::json tree_of(const views::BoardRow& row) {
  // Keyed by country; a row without cells writes {} rather than null.
  nlohmann::json cells = nlohmann::json::object();
  for (const auto& [country, cell] : row.cells) cells[country] = tree_of(cell);
  return nlohmann::json{
      {"keywordId", std::to_string(row.keyword_id)},
      {"label", row.label},
      {"source", storage::enum_text(row.source)},
      {"cells", std::move(cells)},
      {"summary", tree_of(row.summary)},
  };
}

inline nlohmann::json tree_of(const views::BoardSection& section) {
  nlohmann::json rows = nlohmann::json::array();
  for (const views::BoardRow& row : section.rows) rows.push_back(tree_of(row));
  return nlohmann::json{{"id", views::to_text(section.id)}, {"rows", std::move(rows)}};
}

inline nlohmann::json tree_of(const views::Board& board) {
  nlohmann::json sections = nlohmann::json::array();
  for (const views::BoardSection& section : board.sections) sections.push_back(tree_of(section));
  nlohmann::json by_market = nlohmann::json::object();
  // Each country maps to its own competitor rows, written by the same function as the overall
  // competitors.
  for (const auto& [country, rows] : board.competitors_by_market) {
    by_market[country] = views::competitor_rows_to_value(rows);
  }
  return nlohmann::json{
      {"project", views::to_value(board.project)},
      {"markets", views::markets_to_value(board.markets)},
      {"sections", std::move(sections)},
      {"competitors", views::competitor_rows_to_value(board.competitors)},
      {"competitorsByMarket", std::move(by_market)},
      {"checkedAt", board.checked_at ? nlohmann::json(quor_core::rfc3339_seconds(*board.checked_at))
                                     : nlohmann::json(nullptr)},
  };
}

}  // namespace engine::testing
