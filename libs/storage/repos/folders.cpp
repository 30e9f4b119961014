#include "storage/repos/folders.h"

#include "quor-core/try.h"
#include "storage/sql_text.h"

namespace storage::repos {
namespace {

constexpr std::string_view kSelectFolders =
    "SELECT id, name, position, created_at, updated_at FROM folders";

}  // namespace

std::expected<Folder, StorageError> map_folder_row(const Row& row) {
  Folder f;
  f.id = TRY(row.get<std::int64_t>(0));
  f.name = TRY(row.get<std::string>(1));
  f.position = TRY(row.get<std::int64_t>(2));
  f.created_at = TRY(row.get<quor_core::TimePoint>(3));
  f.updated_at = TRY(row.get<quor_core::TimePoint>(4));
  return f;
}

std::expected<Folder, StorageError> get_folder(Connection& conn, std::int64_t id) {
  return found_or_not_found(
      TRY(conn.query_one(sql_text(kSelectFolders, "WHERE id = ?1"), map_folder_row, id)), "folder",
      id);
}

std::expected<std::vector<Folder>, StorageError> list_folders(Connection& conn) {
  return conn.query_all(sql_text(kSelectFolders, "ORDER BY position, id"), map_folder_row);
}

}  // namespace storage::repos
