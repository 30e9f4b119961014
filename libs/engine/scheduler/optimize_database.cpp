#include "engine/scheduler/optimize_database.h"

#include <chrono>
#include <optional>
#include <string>

#include "engine/base/db_call.h"
#include "quor-core/log.h"
#include "quor-core/time.h"
#include "quor-core/try.h"
#include "storage/day.h"
#include "storage/repos/settings.h"

namespace engine::scheduler {
namespace {

namespace repos = storage::repos;
using storage::StorageError;

constexpr std::chrono::days kUpkeepPeriod{7};

bool upkeep_due(const std::optional<std::string>& last_day, storage::Day today) {
  const std::optional<storage::Day> last =
      last_day ? storage::parse_day_column(*last_day) : std::nullopt;
  if (!last) return true;
  return std::chrono::sys_days(today) - std::chrono::sys_days(*last) >= kUpkeepPeriod;
}

std::expected<void, StorageError> run_upkeep(storage::Connection& conn) {
  TRY(conn.execute_batch("PRAGMA optimize;"));
  // The pragma answers one row (busy, log pages, checkpointed pages); only
  // its presence matters.
  const auto row = TRY(conn.query_one("PRAGMA wal_checkpoint(TRUNCATE)", [](const storage::Row& r) {
    return r.get<std::int64_t>(0);
  }));
  if (!row) return std::unexpected(StorageError::Database{0, "Query returned no rows"});
  return {};
}

}  // namespace

std::expected<void, ApiError> optimize_database(const Engine& engine) {
  const quor_core::TimePoint now = engine.clock().now();
  const storage::Day today = quor_core::utc_day(now);
  return with_db(engine.db(), [&](storage::Connection& conn) -> std::expected<void, StorageError> {
    if (!upkeep_due(TRY(repos::read_setting_text(conn, repos::kOptimizeDayKey)), today)) return {};
    TRY(run_upkeep(conn));
    quor_core::log::debug("engine::scheduler", "database optimized");
    return repos::write_setting_text(conn, repos::kOptimizeDayKey, storage::format_day(today), now);
  });
}

}  // namespace engine::scheduler
