#pragma once

// The detail of one keyword of a project in one market: its cell as the
// board judges it, the results of the newest stored search page of its
// phrase with the phrase's words marked, and the competitors on that page.
// Built from the database on every call; nothing is cached or written.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/api/term.h"
#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "engine/views/cell.h"
#include "engine/views/competitors.h"
#include "engine/views/markets.h"
#include "engine/views/term_results.h"
#include "quor-core/time.h"

namespace engine::views {

using api::TermDetail;
using api::to_value;

// The detail of the keyword in the market; the ids are texts as the caller
// got them, the market a country code (white space and letter case do not
// matter).
std::expected<TermDetail, ApiError> get_term(const Engine& engine, std::string_view project_id,
                                             std::string_view keyword_id, std::string_view market);

// The same for parsed ids and a trimmed, lower-cased market code, its cell
// judged by `driver`.
std::expected<TermDetail, ApiError> load_term(const Engine& engine, std::int64_t project_id,
                                              std::int64_t keyword_id, std::string_view market,
                                              MetricDriver driver);

}  // namespace engine::views
