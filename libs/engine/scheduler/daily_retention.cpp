/*
 * Purges aged-out rows at most once per UTC day on which the purge succeeds. The day-mark read,
 * history setting read, purge and mark write all run inside one locked database call.
 */
#include "engine/scheduler/daily_retention.h"

#include <cstdint>
#include <string>

#include "engine/base/db_call.h"
#include "quor-core/log.h"
#include "quor-core/time.h"
#include "quor-core/try.h"
#include "storage/repos/retention.h"
#include "storage/repos/settings.h"

namespace engine::scheduler {

namespace repos = storage::repos;

std::expected<void, ApiError> apply_daily_retention(const Engine& engine) {
  const quor_core::TimePoint now = engine.clock().now();
  // Compared with the stored mark; an absent or different mark lets the purge run.
  const std::string today = quor_core::day_text(now);
  return with_db(
      engine.db(), [&](storage::Connection& conn) -> std::expected<void, storage::StorageError> {
        if (TRY(repos::read_setting_text(conn, repos::kRetentionDayKey)) == today) return {};
        // A missing setting falls back to kDefaultHistoryDays; a failed read returns before
        // purging.
        const std::uint32_t history_days =
            TRY(repos::read_setting<std::uint32_t>(conn, repos::kHistoryDaysKey))
                .value_or(repos::kDefaultHistoryDays);
        // An error here returns before the mark is written.
        const repos::PurgeReport report = TRY(repos::apply_retention(conn, now, history_days));
        quor_core::log::debug("engine::scheduler", "retention applied",
                              {{"report", repos::to_debug_text(report)}});
        // Only after the purge: a failed one is tried again at the next tick.
        return repos::write_setting_text(conn, repos::kRetentionDayKey, today, now);
      });
}

}  // namespace engine::scheduler
