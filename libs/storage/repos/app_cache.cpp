/*
 * Keeps the persistent app-detail cache. Writes check their input, then upsert an app's
 * language-independent entry and one language's text in one atomic step. Reads select the rows of
 * a list of ids fetched no earlier than a given time, splitting long lists into statements of at
 * most kAppCacheReadChunk placeholders. Purging deletes older rows from both tables. Unsigned
 * counts are stored as signed 64-bit integers, so writes refuse larger values and reads clamp
 * negative ones.
 */
#include "storage/repos/app_cache.h"

#include <algorithm>
#include <limits>

#include "quor-core/try.h"
#include "storage/own/sql_access.h"
#include "storage/sql.h"
#include "storage/sql_text.h"
#include "storage/values.h"

namespace storage::repos {
namespace {

// The largest value a signed 64-bit column holds; a larger count would turn negative when cast for
// binding, so check_entry refuses it.
constexpr std::uint64_t kMaxCount = std::numeric_limits<std::int64_t>::max();

std::expected<void, StorageError> check_app_id(std::string_view app_id) {
  // An id of only white space counts as empty; a passing id is stored as given, untrimmed.
  if (trim_white_space(app_id).empty()) {
    return std::unexpected(StorageError::invalid("app id is required"));
  }
  return {};
}

std::expected<void, StorageError> check_entry(const AppCacheEntry& entry) {
  TRY(check_app_id(entry.app_id));
  // A missing install count is not checked and is stored as NULL.
  if (entry.installs && *entry.installs > kMaxCount) {
    return std::unexpected(StorageError::invalid("installs out of range"));
  }
  if (entry.rating_count > kMaxCount) {
    return std::unexpected(StorageError::invalid("rating count out of range"));
  }
  return {};
}

std::optional<std::int64_t> installs_to_sql(const std::optional<std::uint64_t>& installs) {
  if (!installs) return std::nullopt;
  return static_cast<std::int64_t>(*installs);
}

// Reads `head` + "(?k, ...)" once per chunk of at most kAppCacheReadChunk
// ids, binding `fixed` to ?1.. and the chunk's ids after them.
template <typename Map, typename... Fixed>
std::expected<std::vector<Mapped<Map>>, StorageError> read_in_chunks(
    Connection& conn, std::string_view head, std::span<const std::string> ids, Map map,
    const Fixed&... fixed) {
  // The fixed arguments take ?1 to ?N, so the ids start at ?N+1; with store and oldest bound, that
  // is ?3.
  constexpr int kFirstId = sizeof...(Fixed) + 1;
  std::vector<Mapped<Map>> rows;
  // Example: 1000 ids give statements of 400, 400 and 200 placeholders; an empty list runs no
  // statement and returns no rows.
  for (std::size_t at = 0; at < ids.size(); at += kAppCacheReadChunk) {
    const auto chunk = ids.subspan(at, std::min(kAppCacheReadChunk, ids.size() - at));
    auto stmt = TRY(sql_of(conn).prepare_cached(std::string(head) + " (" +
                                                placeholder_list(chunk.size(), kFirstId) + ")"));
    TRY(stmt.start(fixed...));
    for (std::size_t i = 0; i < chunk.size(); ++i) {
      TRY(stmt.bind_at(kFirstId + static_cast<int>(i), chunk[i]));
    }
    while (TRY(stmt.step())) rows.push_back(TRY(map(stmt.row())));
  }
  // Rows come in SQLite's order, chunk after chunk. An id repeated within one chunk yields its row
  // once, but an id repeated across two chunks yields it twice.
  return rows;
}

}  // namespace

std::expected<AppCacheEntry, StorageError> map_app_cache_row(const Row& row) {
  AppCacheEntry e;
  e.store = TRY(row.get<quor_core::Store>(0));
  e.app_id = TRY(row.get<std::string>(1));
  e.developer = TRY(row.get<std::optional<std::string>>(2));
  e.icon_url = TRY(row.get<std::optional<std::string>>(3));
  e.genre = TRY(row.get<std::optional<std::string>>(4));
  // Read as a double and narrowed to float; NULL leaves the rating empty.
  if (const auto rating = TRY(row.get<std::optional<double>>(5))) {
    e.rating = static_cast<float>(*rating);
  }
  // A negative stored count is clamped to 0 before the unsigned cast, so -5 reads as 0 rather than
  // a value near 2^64.
  e.rating_count =
      static_cast<std::uint64_t>(std::max<std::int64_t>(TRY(row.get<std::int64_t>(6)), 0));
  // A negative count cannot be a number of installs.
  if (const auto installs = TRY(row.get<std::optional<std::int64_t>>(7));
      installs && *installs >= 0) {
    e.installs = static_cast<std::uint64_t>(*installs);
  }
  e.fetched_at = TRY(row.get<quor_core::TimePoint>(8));
  return e;
}

std::expected<AppCacheText, StorageError> map_app_cache_text_row(const Row& row) {
  AppCacheText t;
  t.store = TRY(row.get<quor_core::Store>(0));
  t.app_id = TRY(row.get<std::string>(1));
  t.language = TRY(row.get<std::string>(2));
  t.name = TRY(row.get<std::string>(3));
  t.short_description = TRY(row.get<std::optional<std::string>>(4));
  t.fetched_at = TRY(row.get<quor_core::TimePoint>(5));
  return t;
}

std::expected<std::string, StorageError> normalize_language(std::string_view language) {
  // Example: " EN-us " becomes "en-us"; a string of only white space becomes empty and is refused.
  std::string normalized = trimmed_ascii_lower(language);
  if (normalized.empty()) return std::unexpected(StorageError::invalid("language is required"));
  return normalized;
}

std::expected<void, StorageError> store_app_cache_entries(Connection& conn,
                                                          const AppCacheEntry& entry,
                                                          const AppCacheText& text) {
  // Every check runs before run_atomic, so invalid input writes nothing to either table.
  TRY(check_entry(entry));
  TRY(check_app_id(text.app_id));
  const std::string language = TRY(normalize_language(text.language));
  // The two upserts form one unit: if the text write fails, the entry write is undone too.
  return run_atomic(conn, [&]() -> std::expected<void, StorageError> {
    // On conflict, every column but the (store, app_id) key is replaced, so a NULL developer or
    // icon overwrites a value stored earlier.
    TRY(sql_of(conn).execute(
        "INSERT INTO app_cache (store, app_id, developer, icon_url, genre, rating, "
        "rating_count, installs, fetched_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) "
        "ON CONFLICT (store, app_id) DO UPDATE SET developer = excluded.developer, "
        "icon_url = excluded.icon_url, genre = excluded.genre, rating = excluded.rating, "
        "rating_count = excluded.rating_count, installs = excluded.installs, "
        "fetched_at = excluded.fetched_at",
        entry.store, entry.app_id, entry.developer, entry.icon_url, entry.genre, entry.rating,
        static_cast<std::int64_t>(entry.rating_count), installs_to_sql(entry.installs),
        entry.fetched_at));
    // Keyed by store, app id and normalized language, so each language of an app keeps its own
    // row.
    TRY(sql_of(conn).execute(
        "INSERT INTO app_cache_text (store, app_id, language, name, short_description, "
        "fetched_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT (store, app_id, language) "
        "DO UPDATE SET name = excluded.name, short_description = excluded.short_description, "
        "fetched_at = excluded.fetched_at",
        text.store, text.app_id, language, text.name, text.short_description, text.fetched_at));
    return {};
  });
}

std::expected<std::vector<AppCacheEntry>, StorageError> read_app_cache_entries(
    Connection& conn, quor_core::Store store, std::span<const std::string> app_ids,
    quor_core::TimePoint oldest) {
  return read_in_chunks(conn,
                        "SELECT store, app_id, developer, icon_url, genre, rating, rating_count, "
                        "installs, fetched_at FROM app_cache WHERE store = ?1 AND "
                        "fetched_at >= ?2 AND app_id IN",
                        app_ids, map_app_cache_row, store, oldest);
}

std::expected<std::vector<AppCacheText>, StorageError> read_app_cache_texts(
    Connection& conn, quor_core::Store store, std::span<const std::string> app_ids,
    std::string_view language, quor_core::TimePoint oldest) {
  // Normalized the same way as on write, so "EN" finds rows stored as "en"; a blank language fails
  // before any query runs.
  const std::string normalized = TRY(normalize_language(language));
  return read_in_chunks(conn,
                        "SELECT store, app_id, language, name, short_description, fetched_at "
                        "FROM app_cache_text WHERE store = ?1 AND language = ?2 AND "
                        "fetched_at >= ?3 AND app_id IN",
                        app_ids, map_app_cache_text_row, store, normalized, oldest);
}

std::expected<std::int64_t, StorageError> purge_app_cache(Connection& conn,
                                                          quor_core::TimePoint time) {
  // Both deletes run as one atomic step, and the result adds the rows of both tables: one entry
  // and one text deleted give 2. Each table is purged by its own fetch time.
  return run_atomic(conn, [&]() -> std::expected<std::int64_t, StorageError> {
    const std::int64_t entries =
        TRY(sql_of(conn).execute("DELETE FROM app_cache WHERE fetched_at < ?1", time));
    const std::int64_t texts =
        TRY(sql_of(conn).execute("DELETE FROM app_cache_text WHERE fetched_at < ?1", time));
    return entries + texts;
  });
}

}  // namespace storage::repos
