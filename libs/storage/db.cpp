#include "storage/db.h"

#include <chrono>
#include <string>
#include <system_error>

#include "quor-core/log.h"
#include "quor-core/text/ascii.h"
#include "storage/schema.h"

namespace storage {
namespace {

std::expected<void, StorageError> create_parent_folder(const std::filesystem::path& file) {
  const auto parent = file.parent_path();
  if (parent.empty()) return {};
  std::error_code error;
  std::filesystem::create_directories(parent, error);
  if (error) return std::unexpected(StorageError::Io{error.message()});
  return {};
}

std::expected<void, StorageError> enable_wal(Connection& conn) {
  const auto mode = TRY(conn.query_one("PRAGMA journal_mode = WAL",
                                       [](const Row& row) { return row.get<std::string>(0); }));
  const std::string reported = mode.value_or("");
  if (!quor_core::equals_ignoring_ascii_case(reported, "wal")) {
    quor_core::log::warn("storage::db", "sqlite WAL mode unavailable", {{"mode", reported}});
  }
  return {};
}

}  // namespace

std::filesystem::path database_file(const std::filesystem::path& data_dir) {
  return data_dir / kDatabaseFileName;
}

std::expected<SharedConnection, StorageError> open_database(const std::filesystem::path& file) {
  TRY(create_parent_folder(file));
  auto conn = TRY(Connection::open(file));
  TRY(conn.set_busy_timeout(kBusyTimeout));
  TRY(enable_wal(conn));
  TRY(conn.execute_batch("PRAGMA synchronous = NORMAL"));
  TRY(conn.execute_batch("PRAGMA foreign_keys = ON"));
  TRY(run_migrations(conn));
  return SharedConnection(std::move(conn));
}

std::expected<void, StorageError> optimize_database_file(Connection& conn) {
  TRY(conn.execute_batch("PRAGMA optimize;"));
  // The pragma answers one row (busy, log pages, checkpointed pages); only
  // its presence matters.
  const auto row = TRY(conn.query_one("PRAGMA wal_checkpoint(TRUNCATE)",
                                      [](const Row& r) { return r.get<std::int64_t>(0); }));
  if (!row) return std::unexpected(StorageError::Database{0, "Query returned no rows"});
  return {};
}

}  // namespace storage
