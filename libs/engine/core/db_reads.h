#pragma once

// Single reads that commands and workflows make between waits. Each takes
// the database lock for its one repository call (see db_call.h), so the
// caller must not hold it.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "quor-core/metrics/listing.h"
#include "quor-core/vocab.h"
#include "storage/repos/console_accounts.h"
#include "storage/repos/keywords.h"
#include "storage/repos/projects.h"
#include "storage/repos/terms.h"

namespace engine {

std::expected<storage::repos::Project, ApiError> load_project(const Engine& engine,
                                                              std::int64_t project_id);

// Parses the id (name "project") before it touches the database.
std::expected<storage::repos::Project, ApiError> load_project_arg(const Engine& engine,
                                                                  std::string_view project_id);

// The project that owns the keyword; not_found "keyword <id> not found".
std::expected<std::int64_t, ApiError> find_keyword_project(const Engine& engine,
                                                           std::int64_t keyword_id);

std::expected<storage::repos::ConsoleAccountRow, ApiError> load_console_account(
    const Engine& engine, std::int64_t account_id);

// The Play Console reports bucket stored for the console account; none
// without one, and without a database read when there is no account.
std::expected<std::optional<std::string>, ApiError> load_reports_bucket(
    const Engine& engine, std::optional<std::int64_t> console_account_id);

// By ascending id.
std::expected<std::vector<storage::repos::Keyword>, ApiError> list_project_keywords(
    const Engine& engine, std::int64_t project_id);

// The distinct (country, phrase) pairs of the project's visible keywords in
// its markets.
std::expected<std::vector<storage::repos::MarketPhrase>, ApiError> list_project_market_phrases(
    const Engine& engine, std::int64_t project_id);

// The stored listing of the market's main listing locale (locales compared
// ignoring ASCII case), or an empty listing of that locale. The market code
// is checked as parse_market_arg does, before the lock is taken.
std::expected<quor_core::Listing, ApiError> load_market_listing(const Engine& engine,
                                                                std::int64_t project_id,
                                                                quor_core::Store store,
                                                                std::string_view market_code);

}  // namespace engine
