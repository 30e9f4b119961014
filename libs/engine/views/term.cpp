/*
 * Builds the term detail of one keyword in one market. get_term parses the id texts and trims and
 * lower-cases the market, then loads the metric driver from settings and calls read_term within
 * the same read_db call. load_term skips the parsing and the settings read and uses the driver it
 * is given. read_term reads the project and the keyword's board row, picks the row for the market,
 * and builds the cell with density calibration and scoring tables. When a stored search page
 * exists for the phrase, it also adds the competitors and top results.
 */
#include "engine/views/term.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include <fmt/format.h>

#include "engine/base/args.h"
#include "engine/base/db_call.h"
#include "engine/settings/settings_storage.h"
#include "engine/views/board.h"
#include "engine/views/density_index.h"
#include "engine/views/scoring_tables.h"
#include "engine/views/term_competitors.h"
#include "quor-core/time.h"
#include "storage/repos/board.h"
#include "storage/repos/projects.h"
#include "storage/repos/snapshots.h"
#include "storage/values.h"

namespace engine::views {
namespace {

namespace repos = storage::repos;

// The project and the keyword's board row (none when the project has no
// such keyword).
struct KeywordRows {
  repos::Project project;
  std::optional<repos::BoardKeyword> keyword;
};

std::expected<KeywordRows, storage::StorageError> read_keyword_rows(storage::Connection& conn,
                                                                    std::int64_t project_id,
                                                                    std::int64_t keyword_id,
                                                                    storage::Day today) {
  // Uses the same history and compare spans as the board window, so the cell is built from the
  // same span of readings as the board's.
  const repos::BoardWindow window{today, kBoardHistoryDays, kBoardCompareDays};
  // A failing project read ends the call here, while a keyword the project lacks only leaves the
  // optional empty.
  KeywordRows rows{TRY(repos::get_project(conn, project_id)), {}};
  rows.keyword = TRY(repos::load_board_keyword(conn, project_id, keyword_id, window));
  return rows;
}

const repos::BoardMarketRow* find_term(const repos::BoardKeyword& keyword,
                                       std::string_view country) {
  // Returns the first market row whose country matches exactly, so the caller's code must already
  // be in the stored form.
  const auto it = std::find_if(keyword.markets.begin(), keyword.markets.end(),
                               [&](const auto& m) { return m.country == country; });
  return it == keyword.markets.end() ? nullptr : &*it;
}

// The detail, read in the caller's read transaction.
std::expected<TermDetail, ApiError> read_term(storage::Connection& conn, const Engine& engine,
                                              std::int64_t project_id, std::int64_t keyword_id,
                                              std::string_view market, MetricDriver driver) {
  const storage::Day today = quor_core::utc_day(engine.clock().now());
  const KeywordRows rows =
      TRY(from_storage(read_keyword_rows(conn, project_id, keyword_id, today)));
  const repos::Project& project = rows.project;
  const quor_core::MarketInfo* info = quor_core::find_market(project.store, market);
  // The market is checked against the project's store before the keyword is, so an unknown market
  // gives invalid_input even when the keyword is also missing.
  if (!info) {
    return std::unexpected(ApiError::invalid_input(fmt::format("unknown market \"{}\"", market)));
  }
  const std::optional<repos::BoardKeyword>& keyword = rows.keyword;
  if (!keyword) return std::unexpected(ApiError::not_found("keyword", std::to_string(keyword_id)));
  const repos::BoardMarketRow* term = find_term(*keyword, market);
  if (!term) return std::unexpected(ApiError::not_found("phrase for market", market));

  // Calibration uses the density index of the term's newest check day, or of today when the term
  // has no current reading.
  const auto latest_day = term->current ? std::optional(term->current->day) : std::nullopt;
  const DensityIndex density =
      TRY(from_storage(read_density_index(conn, project.store, latest_day.value_or(today))));
  // This is null when the engine has no asset bundle, and build_cell then receives a null pointer.
  const auto tables = current_scoring_tables(engine);
  const bool listing = keyword->keyword.section == quor_core::KeywordSection::Listing;

  TermDetail detail{project_id, keyword_id, keyword->keyword.label, with_potential(*info), {}, {},
                    {},         {}};
  detail.cell = build_cell(project.store, driver, listing, *term,
                           cell_calibration(density, market, latest_day), tables.get());
  const auto page =
      TRY(from_storage(repos::latest_snapshot(conn, project.store, market, term->phrase)));
  // When the phrase has no stored page, competitors, top and checked_at keep their empty values.
  if (page) {
    detail.competitors = term_competitor_rows(project, listing, *page);
    detail.top = build_term_results(term->phrase, project.store_app_id, page->top,
                                    engine.asset_bundle()->generic_words);
    detail.checked_at = page->checked_at;
  }
  return detail;
}

}  // namespace

std::expected<TermDetail, ApiError> get_term(const Engine& engine, std::string_view project_id,
                                             std::string_view keyword_id, std::string_view market) {
  const std::int64_t project = TRY(parse_id_arg("project", project_id));
  const std::int64_t keyword = TRY(parse_id_arg("keyword", keyword_id));
  // The code is trimmed and lower-cased before the read, so " US " and "us" look up the same
  // market.
  const std::string code = storage::trimmed_ascii_lower(market);
  return read_db(engine.db(),
                 [&](storage::Connection& conn) -> std::expected<TermDetail, ApiError> {
                   // The driver is read in the same read_db call as the term, so both come from
                   // one database state.
                   const MetricDriver driver = TRY(settings::load_settings(conn)).metric_driver;
                   return read_term(conn, engine, project, keyword, code, driver);
                 });
}

std::expected<TermDetail, ApiError> load_term(const Engine& engine, std::int64_t project_id,
                                              std::int64_t keyword_id, std::string_view market,
                                              MetricDriver driver) {
  // The caller's driver is used as given, and no settings are read.
  return read_db(engine.db(), [&](storage::Connection& conn) {
    return read_term(conn, engine, project_id, keyword_id, market, driver);
  });
}

}  // namespace engine::views
