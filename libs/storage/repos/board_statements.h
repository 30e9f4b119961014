#pragma once

// The statements of a board read (board.h), as data, so that one read can
// run over the project's keywords or over one keyword, and so that tests
// and benchmarks can run the same read over other statement texts (the
// plain json_each form the fast one is checked against).
#include <string>
#include <string_view>

namespace storage::repos {

struct BoardStatements {
  // The term rows with their current and previous pages, by keyword then
  // market position: ?1 project id, ?2 day, ?3 compare days.
  std::string market_rows;
  // Every page of the terms in the window, by keyword, country, day: ?1
  // project id, ?2 first day, ?3 last day.
  std::string history;
  // The same for the keywords with ids from ?4 to ?5, so that parts of the
  // history can be read at once; empty when the read runs whole.
  std::string history_part;
  // The stored popularity of the terms' searches: ?1 project id.
  std::string popularity;
};

// The project's whole board.
const BoardStatements& project_board_statements();
// One keyword's part of it: each statement also takes the keyword id, as ?4
// (market rows and history) or ?2 (popularity).
const BoardStatements& keyword_board_statements();

// The project's terms in its markets: the FROM clause of the market rows
// and of the history, with p, k, t and m for project, keyword, term and
// market.
extern const std::string_view kProjectTermsFrom;
// The id of the term's newest page in the project's store meeting
// `condition` on x.
std::string newest_page(const std::string& condition);
// The app's rank in the page `alias` (app_rank.h).
std::string app_rank_of(const std::string& alias);
// The columns of a point from page `alias`: day, rank, volume, difficulty,
// check time.
std::string point_columns(const std::string& alias, const std::string& rank);

}  // namespace storage::repos
