#pragma once

// The retention deletes that keep search snapshots, the check log, seen rank
// alerts and market density bounded. Each is one statement and returns the
// number of rows deleted; apply_retention runs them all inside one
// savepoint. Day cut-offs compare as "YYYY-MM-DD" text, time cut-offs as
// stored milliseconds; both delete strictly older rows.
#include <cstdint>
#include <expected>
#include <string>

#include "quor-core/time.h"
#include "storage/connection.h"
#include "storage/day.h"
#include "storage/error.h"

namespace storage::repos {

std::expected<std::int64_t, StorageError> purge_snapshots_before(Connection& conn, Day day);
// Snapshots older than `day` whose store, country and phrase (ignoring ASCII
// case) no project of that store tracks as a term, in any country.
std::expected<std::int64_t, StorageError> purge_orphan_snapshots(Connection& conn, Day day);
std::expected<std::int64_t, StorageError> purge_check_log(Connection& conn,
                                                          quor_core::TimePoint cutoff);
// Alerts never seen are never deleted here.
std::expected<std::int64_t, StorageError> purge_seen_rank_alerts(Connection& conn,
                                                                 quor_core::TimePoint cutoff);
std::expected<std::int64_t, StorageError> purge_market_density(Connection& conn, Day day);

// Exactly `days` x 86400 seconds before `time`, or the earliest representable
// time when that lies outside the range (so the delete removes nothing).
quor_core::TimePoint cutoff_days_ago(quor_core::TimePoint time, std::uint32_t days);

// Rows removed by one retention run, per deletion.
struct PurgeReport {
  std::uint64_t snapshots = 0;
  std::uint64_t orphan_snapshots = 0;  // a page both rules remove counts here
  std::uint64_t jobs = 0;
  std::uint64_t check_log = 0;
  std::uint64_t alerts = 0;
  std::uint64_t densities = 0;
  std::uint64_t app_cache = 0;  // details and texts together

  friend bool operator==(const PurgeReport&, const PurgeReport&) = default;
};

// "PurgeReport { snapshots: 2, orphan_snapshots: 0, ... }", for the log.
std::string to_debug_text(const PurgeReport& report);

// Deletes what has aged out at `now`, all or nothing: search pages and
// densities older than `history_days` days, pages no project tracks after
// 30 days, finished jobs after 30 days, check-log rows after 14, seen alerts
// 90 days after they were seen and store lookups after 30. Unseen alerts
// and unfinished jobs stay, however old.
std::expected<PurgeReport, StorageError> apply_retention(Connection& conn, quor_core::TimePoint now,
                                                         std::uint32_t history_days);

}  // namespace storage::repos
