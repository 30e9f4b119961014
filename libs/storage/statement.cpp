/*
 * Owns one prepared statement: binds its parameters, steps it and, when dropped, returns it to its
 * cache or finalizes it.
 */
#include "storage/statement.h"

#include <sqlite3.h>

#include "storage/sqlite_error.h"
#include "storage/statement_cache.h"

namespace storage {

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    // The old statement moves into a temporary whose destructor gives it back or finalizes it
    // before this takes the other's.
    Statement dropped(std::move(*this));
    stmt_ = std::exchange(other.stmt_, nullptr);
    cache_ = other.cache_;
  }
  return *this;
}

Statement::~Statement() {
  if (stmt_ == nullptr) return;
  if (cache_ != nullptr) {
    cache_->give_back(stmt_);
  } else {
    sqlite3_finalize(stmt_);
  }
}

void Statement::reset() {
  // The result repeats the last step's error, which was reported then.
  sqlite3_reset(stmt_);
  // Bindings are cleared too, so a reused statement keeps no values from its last run.
  sqlite3_clear_bindings(stmt_);
}

std::int64_t Statement::changes() const {
  // Counts the rows of the connection's last completed INSERT, UPDATE or DELETE, not of this
  // statement alone.
  return sqlite3_changes64(sqlite3_db_handle(stmt_));
}

std::expected<void, StorageError> Statement::check(int rc) const {
  if (rc == SQLITE_OK) return {};
  return std::unexpected(sqlite_error(sqlite3_db_handle(stmt_)));
}

std::expected<bool, StorageError> Statement::step() {
  // SQLITE_ROW gives true, SQLITE_DONE gives false, and any other code becomes the connection's
  // error.
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return std::unexpected(sqlite_error(sqlite3_db_handle(stmt_)));
}

std::expected<void, StorageError> Statement::bind_null(int index) {
  return check(sqlite3_bind_null(stmt_, index));
}

std::expected<void, StorageError> Statement::bind_int64(int index, std::int64_t value) {
  return check(sqlite3_bind_int64(stmt_, index, value));
}

std::expected<void, StorageError> Statement::bind_double(int index, double value) {
  return check(sqlite3_bind_double(stmt_, index, value));
}

std::expected<void, StorageError> Statement::bind_text(int index, std::string_view value) {
  // A null pointer would bind NULL instead of the empty text.
  const char* data = value.data() != nullptr ? value.data() : "";
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need only live for this call.
  return check(
      sqlite3_bind_text64(stmt_, index, data, value.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

std::expected<void, StorageError> Statement::bind_blob(int index,
                                                       std::span<const std::byte> value) {
  // A null pointer would bind NULL instead of the empty blob.
  if (value.empty()) return check(sqlite3_bind_zeroblob(stmt_, index, 0));
  // The bytes are copied here as well, as with text.
  return check(sqlite3_bind_blob64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT));
}

}  // namespace storage
