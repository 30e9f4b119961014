#pragma once

// Folders that group projects in the project list. They are created,
// renamed, moved and removed by the folder commands; this file reads them.
#include <cstdint>
#include <expected>
#include <string>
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

}  // namespace storage::repos
