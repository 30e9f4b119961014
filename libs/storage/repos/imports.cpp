/*
 * Tracks the life of each keyword import. insert_import stores the trimmed path, and the import is
 * later closed by finish_import or fail_import. Both go through close_import, whose UPDATE matches
 * only pending or running rows, so an import is closed at most once. fail_unfinished_imports
 * closes every open import in one statement, and list_imports returns the newest rows by
 * descending id.
 */
#include "storage/repos/imports.h"

#include <fmt/format.h>

#include "quor-core/try.h"
#include "storage/json_column.h"
#include "storage/own/sql_access.h"
#include "storage/sql_text.h"
#include "storage/values.h"

namespace storage::repos {
namespace {

// The column order here fixes the indices 0 to 10 that map_import_row reads.
constexpr std::string_view kSelectImports =
    "SELECT id, format, path, folder_id, state, rows_total, rows_imported, summary, error, "
    "created_at, finished_at FROM imports";

// Closes a pending or running import with `sql` (?1 id, ?2 summary or error,
// ?3 time). When nothing changed, the import is missing or already closed.
std::expected<ImportRecord, StorageError> close_import(Connection& conn, std::int64_t id,
                                                       std::string_view sql, std::string_view value,
                                                       quor_core::TimePoint time) {
  // If a row changed, the import is returned as it now stands. If none changed, the stored row is
  // read: a missing id gives NotFound from get_import, and an existing one gives Conflict naming
  // its current state, for example "import 7 is done".
  if (TRY(sql_of(conn).execute(sql, id, value, time)) > 0) return get_import(conn, id);
  const ImportRecord stored = TRY(get_import(conn, id));
  return std::unexpected(
      StorageError::Conflict{fmt::format("import {} is {}", id, enum_text(stored.state))});
}

}  // namespace

std::expected<ImportRecord, StorageError> map_import_row(const Row& row) {
  ImportRecord r;
  r.id = TRY(row.get<std::int64_t>(0));
  r.format = TRY(row.get<quor_core::ImportFormat>(1));
  r.path = TRY(row.get<std::string>(2));
  r.folder_id = TRY(row.get<std::optional<std::int64_t>>(3));
  r.state = TRY(row.get<ImportState>(4));
  r.rows_total = TRY(row.get<std::uint32_t>(5));
  r.rows_imported = TRY(row.get<std::uint32_t>(6));
  // The summary column is read through read_json_column rather than as plain text.
  r.summary = TRY(read_json_column<std::optional<std::string>>(row, 7));
  r.error = TRY(row.get<std::optional<std::string>>(8));
  r.created_at = TRY(row.get<quor_core::TimePoint>(9));
  r.finished_at = TRY(row.get<std::optional<quor_core::TimePoint>>(10));
  return r;
}

std::expected<ImportRecord, StorageError> get_import(Connection& conn, std::int64_t id) {
  return found_or_not_found(
      TRY(sql_of(conn).query_one(sql_text(kSelectImports, "WHERE id = ?1"), map_import_row, id)),
      "import", id);
}

std::expected<ImportRecord, StorageError> insert_import(Connection& conn,
                                                        quor_core::ImportFormat format,
                                                        std::string_view path,
                                                        std::optional<std::int64_t> folder_id,
                                                        quor_core::TimePoint now) {
  // required_text trims the path and rejects one that is empty after trimming, before anything is
  // written.
  const std::string trimmed = TRY(required_text("import path", path));
  // The INSERT sets no state, rows_total, rows_imported, summary, error or finished_at, so those
  // come from the stored row that get_import reads back.
  TRY(sql_of(conn).execute(
      "INSERT INTO imports (format, path, folder_id, created_at) VALUES (?1, ?2, ?3, ?4)", format,
      trimmed, folder_id, now));
  return get_import(conn, conn.last_insert_rowid());
}

std::expected<ImportRecord, StorageError> finish_import(Connection& conn, std::int64_t id,
                                                        const nlohmann::json& summary,
                                                        quor_core::TimePoint time) {
  // The summary is turned into column text first; if that fails, the function returns before the
  // UPDATE and the import stays open.
  const std::string text = TRY(json_column_text(summary));
  // The state filter in the WHERE clause is what makes a second close change nothing and fall
  // through to Conflict.
  return close_import(conn, id,
                      "UPDATE imports SET state = 'done', summary = ?2, finished_at = ?3 "
                      "WHERE id = ?1 AND state IN ('pending', 'running')",
                      text, time);
}

std::expected<ImportRecord, StorageError> fail_import(Connection& conn, std::int64_t id,
                                                      std::string_view error,
                                                      quor_core::TimePoint time) {
  // ?2 binds the error text and ?3 the time, matching the binding order close_import uses.
  return close_import(conn, id,
                      "UPDATE imports SET state = 'failed', error = ?2, finished_at = ?3 "
                      "WHERE id = ?1 AND state IN ('pending', 'running')",
                      error, time);
}

std::expected<std::int64_t, StorageError> fail_unfinished_imports(Connection& conn,
                                                                  std::string_view error,
                                                                  quor_core::TimePoint time) {
  // Returns the number of rows the UPDATE changed, which is 0 when no import was open. Here ?1 is
  // the error and ?2 the time.
  return sql_of(conn).execute(
      "UPDATE imports SET state = 'failed', error = ?1, finished_at = ?2 "
      "WHERE state IN ('pending', 'running')",
      error, time);
}

std::expected<std::vector<ImportRecord>, StorageError> list_imports(Connection& conn,
                                                                    std::uint32_t limit) {
  // The text is built once per process; each call takes the statement from the cache and binds the
  // limit.
  static const std::string sql = sql_text(kSelectImports, "ORDER BY id DESC LIMIT ?1");
  auto stmt = TRY(sql_of(conn).prepare_cached(sql));
  return stmt.query_all(map_import_row, limit);
}

}  // namespace storage::repos
