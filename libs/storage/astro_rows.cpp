/*
 * Opens a copy of Astro's database with the busy time-out, then refuses views and computed columns
 * in its two tables. Only after that check does it read all apps, then all keywords, each in
 * primary-key order. A value of the wrong kind in any column read fails the whole call.
 */
#include "storage/astro_rows.h"

#include <fmt/format.h>

#include <string_view>

#include "storage/connection.h"
#include "storage/own/sql_access.h"

namespace storage {
namespace {

constexpr std::string_view kAppsQuery =
    "SELECT ZAPPID, ZNAME FROM ZAPPLICATION WHERE ZAPPID IS NOT NULL ORDER BY Z_PK";
constexpr std::string_view kKeywordsQuery =
    "SELECT a.ZAPPID, k.ZSTORE, k.ZTEXT, k.ZPOPULARITY, k.ZDIFFICULTY, k.ZCURRENTRANKING\n"
    "             FROM ZKEYWORD k LEFT JOIN ZAPPLICATION a ON a.Z_PK = k.ZAPPLICATION\n"
    "             ORDER BY k.Z_PK";

std::expected<void, StorageError> check_plain_tables(Connection& conn) {
  const auto refused = TRY(sql_of(conn).query_all(
      "SELECT t.name FROM pragma_table_list t WHERE t.schema = 'main' AND "
      "lower(t.name) IN ('zapplication', 'zkeyword') AND (t.type <> 'table' OR EXISTS "
      "(SELECT 1 FROM pragma_table_xinfo(t.name) c WHERE c.hidden IN (2, 3)))",
      [](const Row& row) { return row.get<std::string>(0); }));
  if (refused.empty()) return {};
  return std::unexpected(
      StorageError::invalid(fmt::format("{} is not a plain table", refused.front())));
}

}  // namespace

std::expected<AstroRows, StorageError> read_astro_rows(const std::filesystem::path& copy) {
  auto conn = TRY(Connection::open(copy));
  TRY(conn.set_busy_timeout(kBusyTimeout));
  TRY(check_plain_tables(conn));
  AstroRows rows;
  rows.apps = TRY(sql_of(conn).query_all(
      kAppsQuery, [](const Row& row) -> std::expected<AstroAppRow, StorageError> {
        // The query skips null ZAPPID, so the id is read as a plain string; a null name becomes
        // "".
        return AstroAppRow{.app_id = TRY(row.get<std::string>(0)),
                           .name = TRY(row.get<std::optional<std::string>>(1)).value_or("")};
      }));
  rows.keywords = TRY(sql_of(conn).query_all(
      kKeywordsQuery, [](const Row& row) -> std::expected<AstroKeywordRow, StorageError> {
        // The LEFT JOIN leaves app_id null for a keyword whose app row is missing.
        AstroKeywordRow read{.app_id = TRY(row.get<std::optional<std::string>>(0)),
                             .store = TRY(row.get<std::optional<std::string>>(1)),
                             .text = TRY(row.get<std::optional<std::string>>(2)),
                             .popularity = TRY(row.get<std::optional<std::int64_t>>(3))};
        // Difficulty and rank are only checked for their kind; their values are discarded.
        TRY(row.get<std::optional<std::int64_t>>(4));
        TRY(row.get<std::optional<std::int64_t>>(5));
        return read;
      }));
  return rows;
}

}  // namespace storage
