#pragma once

// Opening the application database: the file, its pragmas and migrations.
#include <expected>
#include <filesystem>
#include <string_view>

#include "storage/error.h"
#include "storage/shared_connection.h"

namespace storage {

inline constexpr std::string_view kDatabaseFileName = "vantorium.db";

// The database file of a data folder.
std::filesystem::path database_file(const std::filesystem::path& data_dir);

// Opens (creating it and any missing parent folder) the database file with
// a 5000 ms busy time-out, the WAL journal (a warning and the reported mode
// when the volume cannot give it), synchronous NORMAL and foreign keys on,
// and migrates it to the current schema. Called once per process.
std::expected<SharedConnection, StorageError> open_database(const std::filesystem::path& file);

// The file's upkeep: refreshes the query planner's statistics (PRAGMA
// optimize) and folds the write-ahead log back into the file, emptying it.
std::expected<void, StorageError> optimize_database_file(Connection& conn);

}  // namespace storage
