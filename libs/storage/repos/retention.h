#pragma once

// The retention deletes that keep search snapshots, the check log, seen rank
// alerts and market density bounded. Each is one statement and returns the
// number of rows deleted; the daily retention run calls them inside one
// savepoint. Day cut-offs compare as "YYYY-MM-DD" text, time cut-offs as
// stored milliseconds; both delete strictly older rows.
#include <cstdint>
#include <expected>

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

}  // namespace storage::repos
