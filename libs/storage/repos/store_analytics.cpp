/*
 * Stores a project's daily store analytics counts, keyed by day, source and country, and one
 * sync-state row per project. add_analytics_rows adds incoming counts to any existing row rather
 * than replacing them. For that reason replace_analytics_range deletes the inclusive day range
 * first, in the same atomic unit. Counts are unsigned in memory but signed 64-bit in SQL: they are
 * capped on write and floored at 0 on read. The sync row's seen list is stored as a JSON array
 * text that must read back as strings only.
 */
#include "storage/repos/store_analytics.h"

#include <algorithm>
#include <limits>

#include <nlohmann/json.hpp>

#include "quor-core/try.h"
#include "storage/json_column.h"
#include "storage/own/sql_access.h"
#include "storage/row.h"
#include "storage/sql.h"

namespace storage::repos {
namespace {

// The largest count the signed column can hold, as an unsigned value for comparing.
constexpr std::uint64_t kMaxStoredCount = std::numeric_limits<std::int64_t>::max();

std::int64_t count_to_sql(std::uint64_t count) {
  // An over-large count is capped rather than wrapped: 2^64 - 1 is stored as 2^63 - 1.
  return static_cast<std::int64_t>(std::min(count, kMaxStoredCount));
}

std::expected<std::uint64_t, StorageError> read_count(const Row& row, int column) {
  // A negative stored value reads as 0 instead of wrapping to a huge unsigned count.
  return static_cast<std::uint64_t>(std::max<std::int64_t>(TRY(row.get<std::int64_t>(column)), 0));
}

// Column order matches the SELECT in analytics_rows_between.
std::expected<AnalyticsRow, StorageError> map_analytics_row(const Row& row) {
  AnalyticsRow r;
  r.day = TRY(read_day_column(row, 0));
  r.source = TRY(row.get<std::string>(1));
  r.country = TRY(row.get<std::string>(2));
  r.impressions = TRY(read_count(row, 3));
  r.page_views = TRY(read_count(row, 4));
  r.downloads = TRY(read_count(row, 5));
  return r;
}

// The seen list: a JSON array of strings.
std::expected<std::vector<std::string>, StorageError> read_seen(const Row& row, int column) {
  const std::string text = TRY(row.get<std::string>(column));
  // Parsing without exceptions yields a discarded value for bad text, which fails the array test
  // below.
  const auto value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  const auto not_a_list = [column] {
    return std::unexpected(Row::conversion_error(column, "not a JSON array of strings"));
  };
  if (!value.is_array()) return not_a_list();
  std::vector<std::string> seen;
  for (const auto& entry : value) {
    // A single non-string entry fails the whole row; an empty array gives an empty list.
    if (!entry.is_string()) return not_a_list();
    seen.push_back(entry.get<std::string>());
  }
  return seen;
}

// Column order matches the SELECT in get_analytics_sync.
std::expected<AnalyticsSync, StorageError> map_analytics_sync_row(const Row& row) {
  AnalyticsSync s;
  s.state = TRY(row.get<std::string>(0));
  s.message = TRY(row.get<std::optional<std::string>>(1));
  s.seen = TRY(read_seen(row, 2));
  s.synced_at = TRY(row.get<quor_core::TimePoint>(3));
  return s;
}

}  // namespace

std::expected<void, StorageError> add_analytics_rows(Connection& conn, std::int64_t project_id,
                                                     std::span<const AnalyticsRow> rows) {
  return run_atomic(conn, [&]() -> std::expected<void, StorageError> {
    // On a key conflict the incoming counts are added to the stored ones, so sending the same rows
    // twice doubles them.
    auto insert = TRY(sql_of(conn).prepare_cached(
        "INSERT INTO store_analytics (project_id, day, source, country, impressions, "
        "page_views, downloads) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) "
        "ON CONFLICT (project_id, day, source, country) DO UPDATE SET "
        "impressions = impressions + excluded.impressions, "
        "page_views = page_views + excluded.page_views, "
        "downloads = downloads + excluded.downloads"));
    for (const AnalyticsRow& r : rows) {
      // The first failing row returns its error from the unit and stops the loop.
      TRY(insert.execute(project_id, format_day(r.day), r.source, r.country,
                         count_to_sql(r.impressions), count_to_sql(r.page_views),
                         count_to_sql(r.downloads)));
    }
    return {};
  });
}

std::expected<void, StorageError> replace_analytics_range(Connection& conn, std::int64_t project_id,
                                                          Day first, Day last,
                                                          std::span<const AnalyticsRow> rows) {
  // One unit, so that no reader sees a month deleted but not yet refilled.
  return run_atomic(conn, [&]() -> std::expected<void, StorageError> {
    // Both bounds are inclusive; deleting first means the added rows replace the range instead of
    // adding to old counts.
    TRY(sql_of(conn).execute(
        "DELETE FROM store_analytics WHERE project_id = ?1 AND day >= ?2 AND day <= ?3", project_id,
        format_day(first), format_day(last)));
    return add_analytics_rows(conn, project_id, rows);
  });
}

std::expected<std::vector<AnalyticsRow>, StorageError> analytics_rows_between(
    Connection& conn, std::int64_t project_id, Day first, Day last) {
  auto stmt = TRY(sql_of(conn).prepare_cached(
      "SELECT day, source, country, impressions, page_views, downloads FROM store_analytics "
      "WHERE project_id = ?1 AND day >= ?2 AND day <= ?3 ORDER BY day, source, country"));
  // Inclusive range, ordered by day, then source, then country.
  return stmt.query_all(map_analytics_row, project_id, format_day(first), format_day(last));
}

std::expected<void, StorageError> save_analytics_sync(Connection& conn, std::int64_t project_id,
                                                      const AnalyticsSync& sync) {
  // The seen list is serialised before the write, so a failure here writes nothing.
  const std::string seen = TRY(json_column_text(sync.seen));
  // One row per project: a later save replaces every field of the earlier one.
  TRY(sql_of(conn).execute(
      "INSERT INTO store_analytics_sync (project_id, state, message, seen, synced_at) "
      "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (project_id) DO UPDATE SET "
      "state = excluded.state, message = excluded.message, seen = excluded.seen, "
      "synced_at = excluded.synced_at",
      project_id, sync.state, sync.message, seen, sync.synced_at));
  return {};
}

std::expected<std::optional<AnalyticsSync>, StorageError> get_analytics_sync(
    Connection& conn, std::int64_t project_id) {
  // Nothing when the project has no sync row.
  return sql_of(conn).query_one(
      "SELECT state, message, seen, synced_at FROM store_analytics_sync WHERE project_id = ?1",
      map_analytics_sync_row, project_id);
}

std::expected<void, StorageError> delete_project_analytics(Connection& conn,
                                                           std::int64_t project_id) {
  // Together, so that a failure cannot leave a sync record over dropped counts.
  return run_atomic(conn, [&]() -> std::expected<void, StorageError> {
    TRY(sql_of(conn).execute("DELETE FROM store_analytics WHERE project_id = ?1", project_id));
    TRY(sql_of(conn).execute("DELETE FROM store_analytics_sync WHERE project_id = ?1", project_id));
    return {};
  });
}

}  // namespace storage::repos
