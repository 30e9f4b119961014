/*
 * Handles creating, renaming and removing folders. Each handler checks its arguments first, then
 * makes exactly one repository call inside with_db. Names go through folder_name_arg, which trims
 * white space and refuses blank or faulted names before the database is touched.
 */
#include "engine/workflows/folders.h"

#include <string>

#include "engine/base/args.h"
#include "engine/base/db_call.h"
#include "engine/base/name_args.h"
#include "quor-core/text/utf8.h"
#include "storage/repos/folders.h"

namespace engine::workflows {
namespace {

namespace repos = storage::repos;
using storage::Connection;

// Gives the trimmed copy of the name: "  Work  " becomes "Work", while "   " is invalid_input. The
// fault check sees the trimmed text, not the raw argument.
std::expected<std::string, ApiError> folder_name_arg(std::string_view name) {
  std::string_view trimmed = quor_core::utf8::trim_white_space(name);
  if (trimmed.empty())
    return std::unexpected(ApiError::invalid_input("folder name must not be empty"));
  TRY(refuse_name_fault(TypedName::Folder, quor_core::name_fault(trimmed)));
  return std::string(trimmed);
}

}  // namespace

std::expected<void, ApiError> create_folder(const Engine& engine, std::string_view name) {
  // The time is read before the name is checked; only insert_folder uses it.
  auto now = engine.clock().now();
  std::string trimmed = TRY(folder_name_arg(name));
  TRY(with_db(engine.db(),
              [&](Connection& conn) { return repos::insert_folder(conn, trimmed, now); }));
  return {};
}

std::expected<void, ApiError> rename_folder(const Engine& engine, std::string_view folder_id,
                                            std::string_view name) {
  // An id that does not parse is refused before the name is looked at, so that error wins over a
  // bad name.
  std::int64_t id = TRY(parse_id_arg("folder", folder_id));
  auto now = engine.clock().now();
  std::string trimmed = TRY(folder_name_arg(name));
  TRY(with_db(engine.db(),
              [&](Connection& conn) { return repos::rename_folder(conn, id, trimmed, now); }));
  return {};
}

std::expected<void, ApiError> remove_folder(const Engine& engine, std::string_view folder_id) {
  std::int64_t id = TRY(parse_id_arg("folder", folder_id));
  // The repository's result, or with_db's error, is returned directly.
  return with_db(engine.db(), [&](Connection& conn) { return repos::delete_folder(conn, id); });
}

}  // namespace engine::workflows
