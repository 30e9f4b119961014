#pragma once

// Folders that group projects in the project list, created, renamed and
// removed by the folder commands. Every function runs on a connection whose
// lock the caller holds.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "quor-core/time.h"
#include "storage/connection.h"
#include "storage/error.h"
#include "storage/row.h"

namespace storage::repos {

struct Folder {
  std::int64_t id = 0;
  std::string name;
  std::int64_t position = 0;
  quor_core::TimePoint created_at;
  quor_core::TimePoint updated_at;
};

std::expected<Folder, StorageError> map_folder_row(const Row& row);

std::expected<Folder, StorageError> get_folder(Connection& conn, std::int64_t id);
// By position, then id.
std::expected<std::vector<Folder>, StorageError> list_folders(Connection& conn);

// A new folder after every other one, named as given (the caller trims).
std::expected<Folder, StorageError> insert_folder(Connection& conn, std::string_view name,
                                                  quor_core::TimePoint now);
// NotFound for an unknown id.
std::expected<Folder, StorageError> rename_folder(Connection& conn, std::int64_t id,
                                                  std::string_view name, quor_core::TimePoint now);
// NotFound for an unknown id. Its projects stay, outside any folder.
std::expected<void, StorageError> delete_folder(Connection& conn, std::int64_t id);

}  // namespace storage::repos
