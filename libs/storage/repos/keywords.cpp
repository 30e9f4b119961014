/*
 * Keeps each project's keywords in the keywords table and maps rows through map_keyword_row, which
 * reads columns in the order kSelectKeywords lists them. Writes first trim and length-check the
 * label with checked_label, then translate SQLite constraint codes. A unique violation becomes
 * Conflict naming the label, and a foreign-key violation on insert becomes NotFound for the
 * project. Updates go through apply_keyword_update, which reports NotFound when no row changed and
 * otherwise rereads the keyword, so each successful write returns the stored row.
 */
#include "storage/repos/keywords.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include "quor-core/try.h"
#include "storage/own/sql_access.h"
#include "storage/sql_text.h"
#include "storage/values.h"

namespace storage::repos {
namespace {

// map_keyword_row reads these columns by index, from 0 for id to 7 for updated_at.
constexpr std::string_view kSelectKeywords =
    "SELECT id, project_id, label, source, section, hidden, created_at, updated_at FROM keywords";

// A trimmed label within the length limit.
std::expected<std::string, StorageError> checked_label(std::string_view label) {
  // The length is checked on the trimmed text, so spaces around the label do not count toward
  // kMaxKeywordChars.
  std::string trimmed = TRY(required_text("keyword", label));
  TRY(check_max_chars("keyword", trimmed, kMaxKeywordChars));
  return trimmed;
}

// Only the unique label index makes a label "already exist"; other failures
// keep their own error.
StorageError label_write_error(StorageError error, std::string_view label) {
  // Only the extended UNIQUE code becomes a Conflict. Any other failure, such as a NOT NULL or
  // CHECK violation, keeps its own error.
  if (error.sqlite_code() == SQLITE_CONSTRAINT_UNIQUE) {
    return StorageError::Conflict{fmt::format("keyword '{}' already exists", label)};
  }
  return error;
}

// Runs an UPDATE whose ?1 is the keyword id; NotFound when no row changed.
template <typename... Args>
std::expected<Keyword, StorageError> apply_keyword_update(Connection& conn, std::int64_t id,
                                                          std::string_view sql,
                                                          const Args&... args) {
  // The inner TRY passes an execution error up with its SQLite code intact, which
  // label_write_error needs. Zero changed rows become NotFound. SQLite counts every row the WHERE
  // matched, so writing an unchanged value still counts as a change.
  TRY(changed_or_not_found(TRY(sql_of(conn).execute(sql, id, args...)), "keyword", id));
  return get_keyword(conn, id);
}

}  // namespace

std::expected<Keyword, StorageError> map_keyword_row(const Row& row) {
  Keyword k;
  k.id = TRY(row.get<std::int64_t>(0));
  k.project_id = TRY(row.get<std::int64_t>(1));
  k.label = TRY(row.get<std::string>(2));
  k.source = TRY(row.get<KeywordSource>(3));
  k.section = TRY(row.get<quor_core::KeywordSection>(4));
  k.hidden = TRY(row.get<bool>(5));
  k.created_at = TRY(row.get<quor_core::TimePoint>(6));
  k.updated_at = TRY(row.get<quor_core::TimePoint>(7));
  return k;
}

std::expected<Keyword, StorageError> get_keyword(Connection& conn, std::int64_t id) {
  // The SQL is rebuilt and run uncached on every call, unlike list_keywords.
  return found_or_not_found(
      TRY(sql_of(conn).query_one(sql_text(kSelectKeywords, "WHERE id = ?1"), map_keyword_row, id)),
      "keyword", id);
}

std::expected<std::optional<Keyword>, StorageError> find_keyword_by_label(Connection& conn,
                                                                          std::int64_t project_id,
                                                                          std::string_view label) {
  // The label is trimmed before binding. NOCASE folds ASCII letters only, so "Été" and "été" still
  // count as different labels.
  return sql_of(conn).query_one(
      sql_text(kSelectKeywords, "WHERE project_id = ?1 AND label = ?2 COLLATE NOCASE"),
      map_keyword_row, project_id, quor_core::utf8::trim_white_space(label));
}

std::expected<std::optional<Keyword>, StorageError> find_project_keyword(Connection& conn,
                                                                         std::int64_t project_id,
                                                                         std::int64_t keyword_id) {
  // Putting project_id in the WHERE means a keyword id that belongs to another project gives an
  // empty result instead of that keyword.
  return sql_of(conn).query_one(sql_text(kSelectKeywords, "WHERE id = ?1 AND project_id = ?2"),
                                map_keyword_row, keyword_id, project_id);
}

std::expected<std::vector<Keyword>, StorageError> list_keywords(Connection& conn,
                                                                std::int64_t project_id) {
  static const std::string sql = sql_text(kSelectKeywords, "WHERE project_id = ?1 ORDER BY id");
  auto stmt = TRY(sql_of(conn).prepare_cached(sql));
  return stmt.query_all(map_keyword_row, project_id);
}

std::expected<Keyword, StorageError> insert_keyword(Connection& conn, std::int64_t project_id,
                                                    std::string_view label, KeywordSource source,
                                                    quor_core::KeywordSection section,
                                                    quor_core::TimePoint now) {
  const std::string trimmed = TRY(checked_label(label));
  // The result is kept rather than passed through TRY so that its SQLite code can be inspected
  // below.
  auto inserted = sql_of(conn).execute(
      "INSERT INTO keywords (project_id, label, source, section, created_at, updated_at) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?5)",
      project_id, trimmed, source, section, now);
  if (!inserted) {
    // A project_id with no matching project fails the foreign key and is reported as NotFound for
    // the project.
    if (inserted.error().sqlite_code() == SQLITE_CONSTRAINT_FOREIGNKEY) {
      return std::unexpected(StorageError::not_found("project", project_id));
    }
    return std::unexpected(label_write_error(std::move(inserted).error(), trimmed));
  }
  return get_keyword(conn, conn.last_insert_rowid());
}

std::expected<Keyword, StorageError> rename_keyword(Connection& conn, std::int64_t id,
                                                    std::string_view label,
                                                    quor_core::TimePoint now) {
  const std::string trimmed = TRY(checked_label(label));
  auto renamed = apply_keyword_update(
      conn, id, "UPDATE keywords SET label = ?2, updated_at = ?3 WHERE id = ?1", trimmed, now);
  // A NotFound from apply_keyword_update passes through label_write_error unchanged, because only
  // UNIQUE is mapped to Conflict.
  if (!renamed) return std::unexpected(label_write_error(std::move(renamed).error(), trimmed));
  return renamed;
}

std::expected<Keyword, StorageError> set_keyword_hidden(Connection& conn, std::int64_t id,
                                                        bool hidden, quor_core::TimePoint now) {
  return apply_keyword_update(
      conn, id, "UPDATE keywords SET hidden = ?2, updated_at = ?3 WHERE id = ?1", hidden, now);
}

std::expected<void, StorageError> delete_keyword(Connection& conn, std::int64_t id) {
  // Deleting zero rows means the id was unknown, which becomes NotFound.
  return changed_or_not_found(TRY(sql_of(conn).execute("DELETE FROM keywords WHERE id = ?1", id)),
                              "keyword", id);
}

}  // namespace storage::repos
