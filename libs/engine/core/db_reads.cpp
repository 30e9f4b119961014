/*
 * Wraps single repository reads for commands and workflows. Each one runs through with_db on the
 * engine's shared connection and returns either the row or an ApiError. The _arg and market
 * variants check their text arguments first, so a bad id or market code fails without touching the
 * database. load_market_listing reads all of a project's listings and picks the one whose locale
 * matches the market's main locale.
 */
#include "engine/core/db_reads.h"

#include "engine/base/args.h"
#include "engine/base/db_call.h"
#include "quor-core/markets.h"
#include "quor-core/text/ascii.h"
#include "storage/repos/listings.h"
#include "storage/repos/settings.h"

namespace engine {

namespace repos = storage::repos;

std::expected<repos::Project, ApiError> load_project(const Engine& engine,
                                                     std::int64_t project_id) {
  return with_db(engine.db(),
                 [&](storage::Connection& conn) { return repos::get_project(conn, project_id); });
}

std::expected<repos::Project, ApiError> load_project_arg(const Engine& engine,
                                                         std::string_view project_id) {
  // TRY returns the parse error at once, so a malformed id such as "abc" never reaches
  // load_project.
  std::int64_t id = TRY(parse_id_arg("project", project_id));
  return load_project(engine, id);
}

std::expected<std::int64_t, ApiError> find_keyword_project(const Engine& engine,
                                                           std::int64_t keyword_id) {
  // Only the keyword's project_id is kept; the rest of the keyword row is discarded.
  auto keyword = TRY(with_db(engine.db(), [&](storage::Connection& conn) {
    return repos::get_keyword(conn, keyword_id);
  }));
  return keyword.project_id;
}

std::expected<repos::ConsoleAccountRow, ApiError> load_console_account(const Engine& engine,
                                                                       std::int64_t account_id) {
  return with_db(engine.db(), [&](storage::Connection& conn) {
    return repos::get_console_account(conn, account_id);
  });
}

std::expected<std::optional<std::string>, ApiError> load_reports_bucket(
    const Engine& engine, std::optional<std::int64_t> console_account_id) {
  // An absent account is a success holding an empty optional, not an error, and no connection is
  // used.
  if (!console_account_id) return std::nullopt;
  return with_db(engine.db(), [&](storage::Connection& conn) {
    return repos::read_setting_text(conn, repos::analytics_bucket_key(*console_account_id));
  });
}

std::expected<std::vector<repos::Keyword>, ApiError> list_project_keywords(
    const Engine& engine, std::int64_t project_id) {
  return with_db(engine.db(),
                 [&](storage::Connection& conn) { return repos::list_keywords(conn, project_id); });
}

std::expected<std::vector<repos::MarketPhrase>, ApiError> list_project_market_phrases(
    const Engine& engine, std::int64_t project_id) {
  return with_db(engine.db(), [&](storage::Connection& conn) {
    return repos::list_project_market_phrases(conn, project_id);
  });
}

std::expected<quor_core::Listing, ApiError> load_market_listing(const Engine& engine,
                                                                std::int64_t project_id,
                                                                quor_core::Store store,
                                                                std::string_view market_code) {
  // Checking the market before with_db means an unknown code fails before the lock is taken.
  const quor_core::MarketInfo* market = TRY(parse_market_arg(store, market_code));
  const std::string& locale = quor_core::market_main_locale(*market);
  auto rows = TRY(with_db(engine.db(), [&](storage::Connection& conn) {
    return repos::list_listings(conn, project_id);
  }));
  // Linear scan in list order, and the first match wins: with rows "en-US" and "EN-us", the
  // earlier one is returned.
  for (auto& row : rows) {
    const std::string& stored = row.listing.locale;
    if (quor_core::equals_ignoring_ascii_case(stored, locale)) {
      return std::move(row.listing);
    }
  }
  // With no stored row, the result is an empty listing tagged with the main locale, so the caller
  // still knows which locale it stands for.
  quor_core::Listing empty;
  empty.locale = locale;
  return empty;
}

}  // namespace engine
