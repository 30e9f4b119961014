#include "storage/repos/retention.h"

namespace storage::repos {

std::expected<std::int64_t, StorageError> purge_snapshots_before(Connection& conn, Day day) {
  return conn.execute("DELETE FROM serp_snapshots WHERE day < ?1", format_day(day));
}

std::expected<std::int64_t, StorageError> purge_orphan_snapshots(Connection& conn, Day day) {
  // t.phrase = s.phrase compares with the NOCASE collation of the columns.
  return conn.execute(
      "DELETE FROM serp_snapshots AS s WHERE s.day < ?1 AND NOT EXISTS (SELECT 1 FROM terms t "
      "JOIN keywords k ON k.id = t.keyword_id JOIN projects p ON p.id = k.project_id "
      "WHERE p.store = s.store AND t.country = s.country AND t.phrase = s.phrase)",
      format_day(day));
}

std::expected<std::int64_t, StorageError> purge_check_log(Connection& conn,
                                                          quor_core::TimePoint cutoff) {
  return conn.execute("DELETE FROM check_log WHERE checked_at < ?1", cutoff);
}

std::expected<std::int64_t, StorageError> purge_seen_rank_alerts(Connection& conn,
                                                                 quor_core::TimePoint cutoff) {
  return conn.execute("DELETE FROM rank_alerts WHERE seen_at IS NOT NULL AND seen_at < ?1", cutoff);
}

std::expected<std::int64_t, StorageError> purge_market_density(Connection& conn, Day day) {
  return conn.execute("DELETE FROM market_density WHERE day < ?1", format_day(day));
}

quor_core::TimePoint cutoff_days_ago(quor_core::TimePoint time, std::uint32_t days) {
  using Ticks = quor_core::TimePoint::duration;
  constexpr Ticks::rep kTicksPerDay =
      std::chrono::duration_cast<Ticks>(std::chrono::days(1)).count();
  Ticks::rep back = 0;
  Ticks::rep cutoff = 0;
  if (__builtin_mul_overflow(static_cast<Ticks::rep>(days), kTicksPerDay, &back) ||
      __builtin_sub_overflow(time.time_since_epoch().count(), back, &cutoff)) {
    return quor_core::TimePoint::min();
  }
  return quor_core::TimePoint(Ticks(cutoff));
}

}  // namespace storage::repos
