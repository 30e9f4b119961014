#include "engine/workflows/folders.h"

#include <string>

#include "engine/base/args.h"
#include "engine/base/db_call.h"
#include "quor-core/text/utf8.h"
#include "storage/repos/folders.h"

namespace engine::workflows {
namespace {

namespace repos = storage::repos;
using storage::Connection;
using storage::StorageError;

std::expected<std::string, ApiError> folder_name_arg(std::string_view name) {
  std::string_view trimmed = quor_core::utf8::trim_white_space(name);
  if (trimmed.empty())
    return std::unexpected(ApiError::invalid_input("folder name must not be empty"));
  return std::string(trimmed);
}

}  // namespace

std::expected<void, ApiError> create_folder(const Engine& engine, std::string_view name) {
  auto now = engine.clock().now();
  std::string trimmed = TRY(folder_name_arg(name));
  return with_db(engine.db(), [&](Connection& conn) -> std::expected<void, StorageError> {
    // The position is computed inside the INSERT so two creations cannot
    // both read the same maximum.
    TRY(
        conn.execute("INSERT INTO folders (name, position, created_at, updated_at) VALUES (?1, "
                     "(SELECT COALESCE(MAX(position), -1) + 1 FROM folders), ?2, ?2)",
                     trimmed, now));
    TRY(repos::get_folder(conn, conn.last_insert_rowid()));
    return {};
  });
}

std::expected<void, ApiError> rename_folder(const Engine& engine, std::string_view folder_id,
                                            std::string_view name) {
  std::int64_t id = TRY(parse_id_arg("folder", folder_id));
  auto now = engine.clock().now();
  std::string trimmed = TRY(folder_name_arg(name));
  return with_db(engine.db(), [&](Connection& conn) -> std::expected<void, StorageError> {
    TRY(storage::changed_or_not_found(
        TRY(conn.execute("UPDATE folders SET name = ?2, updated_at = ?3 WHERE id = ?1", id, trimmed,
                         now)),
        "folder", id));
    TRY(repos::get_folder(conn, id));
    return {};
  });
}

std::expected<void, ApiError> remove_folder(const Engine& engine, std::string_view folder_id) {
  std::int64_t id = TRY(parse_id_arg("folder", folder_id));
  return with_db(engine.db(), [&](Connection& conn) -> std::expected<void, StorageError> {
    return storage::changed_or_not_found(TRY(conn.execute("DELETE FROM folders WHERE id = ?1", id)),
                                         "folder", id);
  });
}

}  // namespace engine::workflows
