#pragma once

// Planning a rank check: which (country, phrase) pairs of a project are
// looked up, and in which order. The main market goes first so its ranks
// are fresh soonest; the other markets take turns phrase by phrase, so a
// run stopped half-way has touched every market.
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/api_error.h"
#include "storage/connection.h"
#include "storage/repos/projects.h"
#include "storage/repos/terms.h"

namespace engine::checks {

// One planned lookup, in the project's store.
using CheckRow = storage::repos::MarketPhrase;

// The rows whose country is listed (compared byte for byte), in their
// order; all of them when `markets` is absent, none for an empty list.
std::vector<CheckRow> retain_allowed_markets(
    std::vector<CheckRow> rows, const std::optional<std::vector<std::string>>& markets);

// Every row of the main country (ASCII letters of `main_country` lower-cased
// first), then the other countries interleaved in the order they first
// appear: their first rows, then their second rows, and so on. Each country
// keeps its rows in input order.
std::vector<CheckRow> group_check_phrases(std::vector<CheckRow> rows,
                                          std::string_view main_country);

// The lookups of a rank check of `project`: the distinct pairs of its
// visible keywords in its markets, kept to `markets`, grouped as above,
// read through `conn`.
std::expected<std::vector<CheckRow>, ApiError> plan_rank_check(
    storage::Connection& conn, const storage::repos::Project& project,
    const std::optional<std::vector<std::string>>& markets);

}  // namespace engine::checks
