#pragma once

// Single reads that commands and workflows make between waits, each holding
// the database lock for its one repository call (see db_call.h).
#include <cstdint>
#include <expected>
#include <string_view>
#include <vector>

#include "engine/api_error.h"
#include "engine/engine.h"
#include "quor-core/metrics/listing.h"
#include "quor-core/vocab.h"
#include "storage/repos/console_accounts.h"
#include "storage/repos/keywords.h"
#include "storage/repos/projects.h"
#include "storage/repos/terms.h"

namespace engine {

std::expected<storage::repos::Project, ApiError> load_project_locked(const Engine& engine,
                                                                     std::int64_t project_id);

// Parses the id (name "project") before it touches the database.
std::expected<storage::repos::Project, ApiError> load_project_arg(const Engine& engine,
                                                                  std::string_view project_id);

std::expected<storage::repos::ConsoleAccountRow, ApiError> load_console_account_locked(
    const Engine& engine, std::int64_t account_id);

// By ascending id.
std::expected<std::vector<storage::repos::Keyword>, ApiError> list_project_keywords_locked(
    const Engine& engine, std::int64_t project_id);

// The distinct (country, phrase) pairs of the project's visible keywords in
// its markets.
std::expected<std::vector<storage::repos::MarketPhrase>, ApiError> list_project_terms_locked(
    const Engine& engine, std::int64_t project_id);

// The stored listing of the market's main listing locale (locales compared
// ignoring ASCII case), or an empty listing of that locale. The market code
// is checked as parse_market_arg does, before the lock is taken.
std::expected<quor_core::Listing, ApiError> load_market_listing(const Engine& engine,
                                                                std::int64_t project_id,
                                                                quor_core::Store store,
                                                                std::string_view market_code);

}  // namespace engine
