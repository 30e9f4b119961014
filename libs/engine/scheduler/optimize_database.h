#pragma once

// Weekly upkeep of the database file: SQLite's query-planner statistics and
// a write-ahead log truncated back to nothing.
#include <expected>

#include "engine/base/api_error.h"
#include "engine/core/engine.h"

namespace engine::scheduler {

// Runs the upkeep when the last run ("engine.optimize_day") is 7 or more
// UTC days ago, unreadable or absent, then records today; a stored day
// after today counts as recent. A failing pragma records nothing, so the
// next tick tries again. Holds the database lock throughout.
std::expected<void, ApiError> optimize_database(const Engine& engine);

}  // namespace engine::scheduler
