/*
 * Deletes aged-out rows table by table, each purge being one DELETE that returns its affected-row
 * count. apply_retention derives the cut-offs from `now`. day_cutoff serves the tables keyed by a
 * formatted day and cutoff_days_ago serves the timestamp columns. apply_retention runs every purge
 * in a fixed order inside run_atomic, so one failing purge rolls them all back.
 */
#include "storage/repos/retention.h"

#include <fmt/format.h>

#include "storage/own/sql_access.h"
#include "storage/repos/app_cache.h"
#include "storage/repos/jobs.h"
#include "storage/sql.h"

namespace storage::repos {
namespace {

// Retention periods in days. The apply_retention declaration documents these same numbers, so
// change both together.
constexpr std::uint32_t kOrphanSnapshotDays = 30;
constexpr std::uint32_t kFinishedJobDays = 30;
constexpr std::uint32_t kCheckLogDays = 14;
constexpr std::uint32_t kSeenAlertDays = 90;
constexpr std::uint32_t kAppCacheDays = 30;

// The UTC day `days` days before `now`'s (days_before clamps it).
Day day_cutoff(quor_core::TimePoint now, std::uint32_t days) {
  // Flooring to days drops the time of day, so any `now` within one UTC day gives the same cut-off
  // day.
  return days_before(std::chrono::floor<std::chrono::days>(now), days);
}

std::uint64_t count(std::int64_t deleted) {
  // Converts the signed count from execute into the report's unsigned field.
  return static_cast<std::uint64_t>(deleted);
}

}  // namespace

std::expected<std::int64_t, StorageError> purge_snapshots_before(Connection& conn, Day day) {
  return sql_of(conn).execute("DELETE FROM serp_snapshots WHERE day < ?1", format_day(day));
}

// A snapshot survives when some term of a project in the same store matches both its country and
// its phrase.
std::expected<std::int64_t, StorageError> purge_orphan_snapshots(Connection& conn, Day day) {
  // t.phrase = s.phrase compares with the NOCASE collation of the columns.
  return sql_of(conn).execute(
      "DELETE FROM serp_snapshots AS s WHERE s.day < ?1 AND NOT EXISTS (SELECT 1 FROM terms t "
      "JOIN keywords k ON k.id = t.keyword_id JOIN projects p ON p.id = k.project_id "
      "WHERE p.store = s.store AND t.country = s.country AND t.phrase = s.phrase)",
      format_day(day));
}

std::expected<std::int64_t, StorageError> purge_check_log(Connection& conn,
                                                          quor_core::TimePoint cutoff) {
  return sql_of(conn).execute("DELETE FROM check_log WHERE checked_at < ?1", cutoff);
}

std::expected<std::int64_t, StorageError> purge_seen_rank_alerts(Connection& conn,
                                                                 quor_core::TimePoint cutoff) {
  // The explicit IS NOT NULL keeps unseen alerts at any cutoff, and the age is measured from
  // seen_at, not created_at.
  return sql_of(conn).execute("DELETE FROM rank_alerts WHERE seen_at IS NOT NULL AND seen_at < ?1",
                              cutoff);
}

std::expected<std::int64_t, StorageError> purge_market_density(Connection& conn, Day day) {
  return sql_of(conn).execute("DELETE FROM market_density WHERE day < ?1", format_day(day));
}

quor_core::TimePoint cutoff_days_ago(quor_core::TimePoint time, std::uint32_t days) {
  using Ticks = quor_core::TimePoint::duration;
  // This is the number of ticks in one day for the TimePoint's own duration. With millisecond
  // ticks that is 86,400,000, so 30 days back is 2,592,000,000 ticks.
  constexpr Ticks::rep kTicksPerDay =
      std::chrono::duration_cast<Ticks>(std::chrono::days(1)).count();
  Ticks::rep back = 0;
  Ticks::rep cutoff = 0;
  // These GCC/Clang builtins return true on overflow, which catches both a huge day count and a
  // subtraction below the tick type's minimum.
  if (__builtin_mul_overflow(static_cast<Ticks::rep>(days), kTicksPerDay, &back) ||
      __builtin_sub_overflow(time.time_since_epoch().count(), back, &cutoff)) {
    return quor_core::TimePoint::min();
  }
  return quor_core::TimePoint(Ticks(cutoff));
}

std::string to_debug_text(const PurgeReport& report) {
  // The doubled braces are fmt escapes that print literal braces.
  return fmt::format(
      "PurgeReport {{ snapshots: {}, orphan_snapshots: {}, jobs: {}, check_log: {}, alerts: {}, "
      "densities: {}, app_cache: {} }}",
      report.snapshots, report.orphan_snapshots, report.jobs, report.check_log, report.alerts,
      report.densities, report.app_cache);
}

std::expected<PurgeReport, StorageError> apply_retention(Connection& conn, quor_core::TimePoint now,
                                                         std::uint32_t history_days) {
  return run_atomic(conn, [&]() -> std::expected<PurgeReport, StorageError> {
    PurgeReport report;
    // Orphans first: a page both rules remove is counted as an orphan.
    report.orphan_snapshots =
        count(TRY(purge_orphan_snapshots(conn, day_cutoff(now, kOrphanSnapshotDays))));
    // history_days comes from the caller, unlike the fixed periods above, and also sets the
    // density cut-off below.
    report.snapshots = count(TRY(purge_snapshots_before(conn, day_cutoff(now, history_days))));
    report.jobs = count(TRY(purge_finished_jobs(conn, cutoff_days_ago(now, kFinishedJobDays))));
    report.check_log = count(TRY(purge_check_log(conn, cutoff_days_ago(now, kCheckLogDays))));
    report.alerts = count(TRY(purge_seen_rank_alerts(conn, cutoff_days_ago(now, kSeenAlertDays))));
    report.densities = count(TRY(purge_market_density(conn, day_cutoff(now, history_days))));
    report.app_cache = count(TRY(purge_app_cache(conn, cutoff_days_ago(now, kAppCacheDays))));
    return report;
  });
}

}  // namespace storage::repos
