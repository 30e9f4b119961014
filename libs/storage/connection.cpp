/*
 * Wraps one sqlite3 handle with a statement cache and a set of read-only connections to the same
 * file, opened only when first asked for. Every open goes through open_with, which turns on
 * extended result codes and registers app_rank before the handle is wrapped. Statements are
 * compiled with prepare_v2 and either owned alone or borrowed from the cache. A moved-from
 * connection holds a null handle, which the destructor skips.
 */
#include "storage/connection.h"

#include <sqlite3.h>

#include <string>
#include <utility>

#include "storage/app_rank.h"
#include "storage/sqlite_error.h"

namespace storage {

std::expected<Connection, StorageError> Connection::open(const std::filesystem::path& file) {
  return open_with(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
}

std::expected<Connection, StorageError> Connection::open_with(const std::filesystem::path& file,
                                                              int flags) {
  sqlite3* db = nullptr;
  // On failure SQLite may still hand back a handle that carries the message; it must be closed all
  // the same, and closing null does nothing.
  const int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    StorageError error =
        db != nullptr ? sqlite_error(db) : StorageError::Database{rc, sqlite3_errstr(rc)};
    sqlite3_close(db);
    return std::unexpected(std::move(error));
  }
  sqlite3_extended_result_codes(db, 1);
  // Registered on every connection, readers included, so any query here may call app_rank.
  if (register_app_rank(db) != SQLITE_OK) {
    StorageError error = sqlite_error(db);
    sqlite3_close(db);
    return std::unexpected(std::move(error));
  }
  return Connection(db);
}

std::expected<Connection, StorageError> Connection::open_read_only(
    const std::filesystem::path& file) {
  // Readers get the busy time-out here; the read-write open leaves it to the caller.
  Connection reader = TRY(open_with(file, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX));
  TRY(reader.set_busy_timeout(kBusyTimeout));
  return reader;
}

Connection::Connection(sqlite3* db) : db_(db), cache_(std::make_unique<StatementCache>()) {}

Connection::Connection(Connection&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)),
      cache_(std::move(other.cache_)),
      readers_(std::move(other.readers_)) {}

Connection::~Connection() {
  if (db_ == nullptr) return;
  // Cached statements are finalised first, because sqlite3_close refuses to close while statements
  // remain.
  cache_->clear();
  sqlite3_close(db_);
}

std::expected<void, StorageError> Connection::execute_batch(std::string_view sql) {
  // Copied because sqlite3_exec needs a NUL-terminated string.
  const std::string text(sql);
  if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    return std::unexpected(sqlite_error(db_));
  }
  return {};
}

std::expected<sqlite3_stmt*, StorageError> Connection::compile(std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  // Only the first statement of `sql` is compiled, and any text after it is ignored.
  if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) !=
      SQLITE_OK) {
    return std::unexpected(sqlite_error(db_));
  }
  // Text holding only white space or comments compiles with SQLITE_OK but no statement.
  if (stmt == nullptr)
    return std::unexpected(StorageError::Database{SQLITE_MISUSE, "empty statement"});
  return stmt;
}

std::expected<Statement, StorageError> Connection::prepare(std::string_view sql) {
  return Statement(TRY(compile(sql)), nullptr);
}

std::expected<Statement, StorageError> Connection::prepare_cached(std::string_view sql) {
  // On a cache miss the statement is compiled. Either way the Statement gets the cache, so it can
  // give the statement back when dropped.
  sqlite3_stmt* stmt = cache_->take(sql);
  if (stmt == nullptr) stmt = TRY(compile(sql));
  return Statement(stmt, cache_.get());
}

std::expected<void, StorageError> Connection::set_busy_timeout(std::chrono::milliseconds timeout) {
  if (sqlite3_busy_timeout(db_, static_cast<int>(timeout.count())) != SQLITE_OK) {
    return std::unexpected(sqlite_error(db_));
  }
  return {};
}

std::int64_t Connection::last_insert_rowid() const {
  return sqlite3_last_insert_rowid(db_);
}

std::filesystem::path Connection::file() const {
  // The path is empty for ":memory:", since SQLite gives an empty name there.
  const char* file = sqlite3_db_filename(db_, "main");
  return file == nullptr ? std::filesystem::path() : std::filesystem::path(file);
}

std::expected<std::span<Connection>, StorageError> Connection::readers(std::size_t count) {
  const std::filesystem::path path = file();
  if (path.empty()) return std::span<Connection>();
  // The pool only grows. A smaller count returns the first readers, and readers opened before a
  // failure stay open.
  while (readers_.size() < count) {
    Connection reader = TRY(open_read_only(path));
    // A reader walks its part of an index once and seldom comes back to a
    // page; eight of the default 2 MB caches cost a board read about 13 MB
    // of peak memory.
    TRY(reader.execute_batch("PRAGMA cache_size = -256"));
    readers_.push_back(std::move(reader));
  }
  return std::span<Connection>(readers_).first(count);
}

void Connection::release_memory() {
  sqlite3_db_release_memory(db_);
}

bool Connection::in_transaction() const {
  return sqlite3_get_autocommit(db_) == 0;
}

}  // namespace storage
