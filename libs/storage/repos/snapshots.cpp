/*
 * Reads and writes the serp_snapshots table, one row per store, country, phrase and day. Each
 * single-snapshot read goes through find_snapshot, which normalises the country and trims the
 * phrase. It then uses query_snapshot, which prepares the cached statement and maps the first row
 * with map_snapshot_row. upsert_snapshot checks its input before any write, inserts or updates the
 * row for that key, then reads the row back through get_snapshot_for_day. set_snapshot_metrics
 * changes only the two metrics by id, and own_rank is a pure helper over a page's result ids.
 */
#include "storage/repos/snapshots.h"

#include <algorithm>
#include <limits>

#include "quor-core/json/record.h"
#include "quor-core/json/writer.h"
#include "quor-core/try.h"
#include "storage/own/sql_access.h"
#include "storage/sql_text.h"
#include "storage/values.h"

namespace storage::repos {
namespace {

// "SELECT <kSnapshotColumns> FROM serp_snapshots"; each read appends its WHERE clause, and the
// column order is what map_snapshot_row expects from column 0.
const std::string kSelectSnapshots =
    sql_text("SELECT", sql_text(kSnapshotColumns, "FROM serp_snapshots"));

// A JSON column read with `read`; its error fails the row at that column.
template <typename T>
std::expected<T, StorageError> read_json(
    const Row& row, int column,
    std::expected<T, quor_core::json::JsonError> (*read)(std::string_view)) {
  // A failed text read returns its own error; only a parse failure is turned into a conversion
  // error at this column, carrying the parser's message.
  const std::string text = TRY(row.get<std::string>(column));
  auto value = read(text);
  if (!value) return std::unexpected(Row::conversion_error(column, value.error().message()));
  return *std::move(value);
}

// The first row of a statement selecting the snapshot columns, or nothing.
// The statement is cached: a rank check runs these reads for every phrase.
template <typename... Args>
std::expected<std::optional<SerpSnapshot>, StorageError> query_snapshot(Connection& conn,
                                                                        std::string_view sql,
                                                                        const Args&... args) {
  // The statement selects only the snapshot columns, so the row is mapped from column 0.
  auto stmt = TRY(sql_of(conn).prepare_cached(sql));
  return stmt.query_one([](const Row& row) { return map_snapshot_row(row, 0); }, args...);
}

// Runs one of the single-snapshot reads (`sql`, the whole statement);
// `day` binds ?4 when given.
std::expected<std::optional<SerpSnapshot>, StorageError> find_snapshot(
    Connection& conn, const std::string& sql, quor_core::Store store, std::string_view country,
    std::string_view phrase, std::optional<Day> day = std::nullopt) {
  // Normalising first means a bad country fails with Invalid before any statement is prepared.
  const std::string code = TRY(normalize_country(country));
  const std::string_view trimmed = trim_white_space(phrase);
  // Without a day only ?1 to ?3 are bound, which is the form latest_snapshot's statement takes;
  // the other two statements also use ?4.
  if (!day) return query_snapshot(conn, sql, store, code, trimmed);
  return query_snapshot(conn, sql, store, code, trimmed, format_day(*day));
}

// A compact JSON array of strings: ["id1","id2"].
std::string string_list_json(const std::vector<std::string>& texts) {
  // The size test puts a comma before every entry but the first: {"a","b"} gives ["a","b"], and an
  // empty list gives [].
  std::string out = "[";
  for (const std::string& text : texts) {
    if (out.size() > 1) out += ',';
    quor_core::json::append_string(out, text);
  }
  out += ']';
  return out;
}

// Absent metrics count as 0 and pass, so only a present value of 101 to 255 fails, for example
// volume 150.
std::expected<void, StorageError> check_metrics(std::optional<std::uint8_t> volume,
                                                std::optional<std::uint8_t> difficulty) {
  if (volume.value_or(0) > 100 || difficulty.value_or(0) > 100) {
    return std::unexpected(StorageError::invalid("metric must be 0..=100"));
  }
  return {};
}

}  // namespace

// Column indexes are relative to `first`, so the snapshot columns may follow other columns in a
// row; their order must match kSnapshotColumns, and the first failing column's error is returned.
std::expected<SerpSnapshot, StorageError> map_snapshot_row(const Row& row, int first) {
  SerpSnapshot s;
  s.id = TRY(row.get<std::int64_t>(first));
  s.store = TRY(row.get<quor_core::Store>(first + 1));
  s.country = TRY(row.get<std::string>(first + 2));
  s.phrase = TRY(row.get<std::string>(first + 3));
  s.day = TRY(read_day_column(row, first + 4));
  s.result_ids =
      TRY(read_json(row, first + 5, &quor_core::json::read_text<std::vector<std::string>>));
  s.top = TRY(read_json(row, first + 6, &quor_core::app_summaries_from_storage_json));
  s.volume = TRY(row.get<std::optional<std::uint8_t>>(first + 7));
  s.difficulty = TRY(row.get<std::optional<std::uint8_t>>(first + 8));
  s.checked_at = TRY(row.get<quor_core::TimePoint>(first + 9));
  return s;
}

std::expected<std::optional<SerpSnapshot>, StorageError> latest_snapshot(Connection& conn,
                                                                         quor_core::Store store,
                                                                         std::string_view country,
                                                                         std::string_view phrase) {
  // Built once on the first call, so every call hands the statement cache the same text; day DESC
  // with LIMIT 1 picks the newest day.
  static const std::string sql =
      sql_text(kSelectSnapshots,
               "WHERE store = ?1 AND country = ?2 AND phrase = ?3 ORDER BY day DESC "
               "LIMIT 1");
  return find_snapshot(conn, sql, store, country, phrase);
}

std::expected<std::optional<SerpSnapshot>, StorageError> get_snapshot_for_day(
    Connection& conn, quor_core::Store store, std::string_view country, std::string_view phrase,
    Day day) {
  static const std::string sql =
      sql_text(kSelectSnapshots, "WHERE store = ?1 AND country = ?2 AND phrase = ?3 AND day = ?4");
  return find_snapshot(conn, sql, store, country, phrase, day);
}

std::expected<std::optional<SerpSnapshot>, StorageError> previous_snapshot(Connection& conn,
                                                                           quor_core::Store store,
                                                                           std::string_view country,
                                                                           std::string_view phrase,
                                                                           Day day) {
  static const std::string sql =
      sql_text(kSelectSnapshots,
               "WHERE store = ?1 AND country = ?2 AND phrase = ?3 AND day < ?4 "
               "ORDER BY day DESC LIMIT 1");
  return find_snapshot(conn, sql, store, country, phrase, day);
}

std::expected<SerpSnapshot, StorageError> upsert_snapshot(Connection& conn,
                                                          const SerpSnapshot& page) {
  // All three checks run before the statement is prepared, so invalid input writes nothing.
  const std::string country = TRY(normalize_country(page.country));
  const std::string phrase = TRY(required_text("phrase", page.phrase));
  TRY(check_metrics(page.volume, page.difficulty));
  // The update list leaves out id and phrase, so an existing row keeps its id and its first
  // spelling of the phrase.
  auto stmt = TRY(sql_of(conn).prepare_cached(
      "INSERT INTO serp_snapshots (store, country, phrase, day, result_ids, top, volume, "
      "difficulty, checked_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) "
      "ON CONFLICT (store, country, phrase, day) DO UPDATE SET result_ids = excluded.result_ids, "
      "top = excluded.top, volume = excluded.volume, difficulty = excluded.difficulty, "
      "checked_at = excluded.checked_at"));
  // page.id is never bound; the database assigns or keeps the id.
  TRY(stmt.execute(page.store, country, phrase, format_day(page.day),
                   string_list_json(page.result_ids),
                   quor_core::app_summaries_to_storage_json(page.top), page.volume, page.difficulty,
                   page.checked_at));
  // The read-back uses the normalised country and the checked phrase, and found_or_not_found turns
  // a missing row into NotFound "snapshot" with that phrase.
  return found_or_not_found(TRY(get_snapshot_for_day(conn, page.store, country, phrase, page.day)),
                            "snapshot", phrase);
}

std::expected<void, StorageError> set_snapshot_metrics(Connection& conn, std::int64_t id,
                                                       std::optional<std::uint8_t> volume,
                                                       std::optional<std::uint8_t> difficulty) {
  TRY(check_metrics(volume, difficulty));
  auto stmt = TRY(sql_of(conn).prepare_cached(
      "UPDATE serp_snapshots SET volume = ?2, difficulty = ?3 WHERE id = ?1"));
  // An execute that changed no row becomes NotFound "snapshot" for this id.
  return changed_or_not_found(TRY(stmt.execute(id, volume, difficulty)), "snapshot", id);
}

std::optional<std::uint32_t> own_rank(const std::optional<std::string>& store_app_id,
                                      std::span<const std::string> result_ids) {
  if (!store_app_id) return std::nullopt;
  // std::find returns the first exact match; for ["x","me","y"] and "me" the index is 1, so the
  // rank is 2.
  const auto it = std::find(result_ids.begin(), result_ids.end(), *store_app_id);
  const auto index = static_cast<std::size_t>(it - result_ids.begin());
  // The index is computed even when there is no match, so the end test must come with it; the
  // upper bound keeps index + 1 within uint32.
  if (it == result_ids.end() || index >= std::numeric_limits<std::uint32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(index + 1);
}

}  // namespace storage::repos
