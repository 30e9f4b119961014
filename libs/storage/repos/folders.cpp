/*
 * Stores the folders that group projects. list_folders orders them by position and then by id. A
 * new folder's position is one past the current maximum, and insert_folder and rename_folder both
 * return the row as stored. Updates and deletes that change no row report NotFound under the
 * entity name "folder".
 */
#include "storage/repos/folders.h"

#include "quor-core/try.h"
#include "storage/own/sql_access.h"
#include "storage/sql_text.h"

namespace storage::repos {
namespace {

constexpr std::string_view kSelectFolders =
    "SELECT id, name, position, created_at, updated_at FROM folders";

}  // namespace

// The indices follow the column order of kSelectFolders, so a change to either must be made in
// both places.
std::expected<Folder, StorageError> map_folder_row(const Row& row) {
  Folder f;
  f.id = TRY(row.get<std::int64_t>(0));
  f.name = TRY(row.get<std::string>(1));
  f.position = TRY(row.get<std::int64_t>(2));
  f.created_at = TRY(row.get<quor_core::TimePoint>(3));
  f.updated_at = TRY(row.get<quor_core::TimePoint>(4));
  return f;
}

// An id with no row comes back from query_one as empty, and found_or_not_found turns that into
// NotFound.
std::expected<Folder, StorageError> get_folder(Connection& conn, std::int64_t id) {
  return found_or_not_found(
      TRY(sql_of(conn).query_one(sql_text(kSelectFolders, "WHERE id = ?1"), map_folder_row, id)),
      "folder", id);
}

std::expected<std::vector<Folder>, StorageError> list_folders(Connection& conn) {
  // The id breaks ties between folders that share a position.
  return sql_of(conn).query_all(sql_text(kSelectFolders, "ORDER BY position, id"), map_folder_row);
}

std::expected<Folder, StorageError> insert_folder(Connection& conn, std::string_view name,
                                                  quor_core::TimePoint now) {
  // The position is computed inside the INSERT so two creations cannot
  // both read the same maximum.
  TRY(sql_of(conn).execute(
      "INSERT INTO folders (name, position, created_at, updated_at) VALUES (?1, "
      "(SELECT COALESCE(MAX(position), -1) + 1 FROM folders), ?2, ?2)",
      name, now));
  return get_folder(conn, conn.last_insert_rowid());
}

std::expected<Folder, StorageError> rename_folder(Connection& conn, std::int64_t id,
                                                  std::string_view name, quor_core::TimePoint now) {
  // The inner TRY passes on SQL errors and the outer one passes on NotFound, so the folder is read
  // back only after its row has actually changed.
  TRY(changed_or_not_found(
      TRY(sql_of(conn).execute("UPDATE folders SET name = ?2, updated_at = ?3 WHERE id = ?1", id,
                               name, now)),
      "folder", id));
  return get_folder(conn, id);
}

// The other folders keep their positions, so a delete leaves a gap in the order.
std::expected<void, StorageError> delete_folder(Connection& conn, std::int64_t id) {
  return changed_or_not_found(TRY(sql_of(conn).execute("DELETE FROM folders WHERE id = ?1", id)),
                              "folder", id);
}

}  // namespace storage::repos
