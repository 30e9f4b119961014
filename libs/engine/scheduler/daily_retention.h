#pragma once

// The daily purge of aged-out rows: on the first tick of each UTC day (a
// day the program does not run is skipped, not caught up) and again at
// every tick until it has succeeded once that day.
#include <expected>

#include "engine/base/api_error.h"
#include "engine/core/engine.h"

namespace engine::scheduler {

// Purges unless today's purge is done, keeping "retention.history_days" of
// search history (400 when unset; an unreadable value blocks the purge),
// then records today. Holds the database lock throughout.
std::expected<void, ApiError> apply_daily_retention(const Engine& engine);

}  // namespace engine::scheduler
