#include "storage/db.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <system_error>

#include "quor-core/log.h"
#include "quor-core/text/ascii.h"
#include "storage/own/sql_access.h"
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

std::unexpected<StorageError> private_file_error(const std::filesystem::path& file) {
  return std::unexpected<StorageError>(
      StorageError::Io{file.string() + ": " + std::strerror(errno)});
}

// The database and its -wal and -shm files hold every project: only their
// owner may read them. SQLite gives a new -wal or -shm the mode of the
// database file, so a database file made 0600 here (before SQLite would
// make it 0644) keeps them private too; files left by an earlier run are
// tightened.
std::expected<void, StorageError> make_database_files_private(const std::filesystem::path& file) {
  if (file == ":memory:") return {};  // SQLite's name for no file at all
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return private_file_error(file);
  const bool tightened = ::fchmod(fd, 0600) == 0;
  ::close(fd);
  if (!tightened) return private_file_error(file);
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::filesystem::path beside = file.string() + suffix;
    if (::chmod(beside.c_str(), 0600) != 0 && errno != ENOENT) return private_file_error(beside);
  }
  return {};
}

std::expected<void, StorageError> enable_wal(Connection& conn) {
  const auto mode = TRY(sql_of(conn).query_one(
      "PRAGMA journal_mode = WAL", [](const Row& row) { return row.get<std::string>(0); }));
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
  TRY(make_database_files_private(file));
  auto conn = TRY(Connection::open(file));
  TRY(conn.set_busy_timeout(kBusyTimeout));
  TRY(enable_wal(conn));
  TRY(sql_of(conn).execute_batch("PRAGMA synchronous = NORMAL"));
  TRY(sql_of(conn).execute_batch("PRAGMA foreign_keys = ON"));
  TRY(run_migrations(conn));
  return SharedConnection(std::move(conn));
}

std::expected<void, StorageError> optimize_database_file(Connection& conn) {
  TRY(sql_of(conn).execute_batch("PRAGMA optimize;"));
  // The pragma answers one row (busy, log pages, checkpointed pages); only
  // its presence matters.
  const auto row = TRY(sql_of(conn).query_one("PRAGMA wal_checkpoint(TRUNCATE)",
                                              [](const Row& r) { return r.get<std::int64_t>(0); }));
  if (!row) return std::unexpected(StorageError::Database{0, "Query returned no rows"});
  return {};
}

}  // namespace storage
