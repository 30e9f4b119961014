#pragma once

// Store analytics of a project: daily counts per traffic source and country,
// and one sync record per project that remembers the last refresh and which
// reports have already been folded in.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "quor-core/time.h"
#include "storage/connection.h"
#include "storage/day.h"
#include "storage/error.h"

namespace storage::repos {

// One day's counts of a project; project, day, source and country identify
// the row. Source and country are stored as given.
struct AnalyticsRow {
  Day day;
  std::string source;   // "search", "browse", ..., or "all" for unsplit totals
  std::string country;  // lower-case code, or "" for counts not split by country
  std::uint64_t impressions = 0;
  std::uint64_t page_views = 0;
  std::uint64_t downloads = 0;

  friend bool operator==(const AnalyticsRow&, const AnalyticsRow&) = default;
};

struct AnalyticsSync {
  std::string state;  // "ok", "requested", "pending" or "error"
  std::optional<std::string> message;
  std::vector<std::string> seen;  // report instances or months already added
  quor_core::TimePoint synced_at;
};

// Adds the counts to the stored ones (a new row starts at zero), all rows or
// none. Counts above the largest signed 64-bit value are written as it.
std::expected<void, StorageError> add_analytics_rows(Connection& conn, std::int64_t project_id,
                                                     std::span<const AnalyticsRow> rows);
// Replaces the counts of the days first..last (inclusive) by the rows, as one
// unit. Rows outside the range are added to what is stored there.
std::expected<void, StorageError> replace_analytics_range(Connection& conn, std::int64_t project_id,
                                                          Day first, Day last,
                                                          std::span<const AnalyticsRow> rows);
// Ordered by day, source, country; stored counts below 0 read as 0.
std::expected<std::vector<AnalyticsRow>, StorageError> analytics_rows_between(
    Connection& conn, std::int64_t project_id, Day first, Day last);

// Replaces the project's sync record; the seen list is stored as given.
std::expected<void, StorageError> save_analytics_sync(Connection& conn, std::int64_t project_id,
                                                      const AnalyticsSync& sync);
std::expected<std::optional<AnalyticsSync>, StorageError> get_analytics_sync(
    Connection& conn, std::int64_t project_id);

// Drops the project's counts and sync record together.
std::expected<void, StorageError> delete_project_analytics(Connection& conn,
                                                           std::int64_t project_id);

}  // namespace storage::repos
