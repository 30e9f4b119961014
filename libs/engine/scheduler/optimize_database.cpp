/*
 * Optimizes the database file at most once per 7-day period. All steps run inside one locked call,
 * gated by a stored UTC day that is rewritten only after the optimization succeeds.
 */
#include "engine/scheduler/optimize_database.h"

#include <chrono>
#include <optional>
#include <string>

#include "engine/base/db_call.h"
#include "quor-core/log.h"
#include "quor-core/time.h"
#include "quor-core/try.h"
#include "storage/day.h"
#include "storage/db.h"
#include "storage/repos/settings.h"

namespace engine::scheduler {
namespace {

namespace repos = storage::repos;
using storage::StorageError;

// Compared in whole days against the difference of two sys_days values.
constexpr std::chrono::days kUpkeepPeriod{7};

// Example: a last run 7 days before today gives 7 ≥ 7, so the upkeep is due; 6 days is not due. A
// stored day after today gives a negative difference, so it is not due. Text that does not parse
// counts as never run.
bool upkeep_due(const std::optional<std::string>& last_day, storage::Day today) {
  const std::optional<storage::Day> last =
      last_day ? storage::parse_day_column(*last_day) : std::nullopt;
  if (!last) return true;
  return std::chrono::sys_days(today) - std::chrono::sys_days(*last) >= kUpkeepPeriod;
}

}  // namespace

std::expected<void, ApiError> optimize_database(const Engine& engine) {
  const quor_core::TimePoint now = engine.clock().now();
  // Derived from the same now that stamps the written mark.
  const storage::Day today = quor_core::utc_day(now);
  return with_db(engine.db(), [&](storage::Connection& conn) -> std::expected<void, StorageError> {
    // A failed settings read returns before any optimization.
    if (!upkeep_due(TRY(repos::read_setting_text(conn, repos::kOptimizeDayKey)), today)) return {};
    TRY(storage::optimize_database_file(conn));
    quor_core::log::debug("engine::scheduler", "database optimized");
    return repos::write_setting_text(conn, repos::kOptimizeDayKey, storage::format_day(today), now);
  });
}

}  // namespace engine::scheduler
