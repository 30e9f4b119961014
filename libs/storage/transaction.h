#pragma once

// An explicit transaction ("BEGIN DEFERRED" ... "COMMIT"), for work that must
// be atomic as a whole. Dropping it uncommitted rolls back, when the
// connection is still inside the transaction.
#include <expected>

#include "storage/connection.h"
#include "storage/error.h"

namespace storage {

class Transaction {
 public:
  static std::expected<Transaction, StorageError> begin(Connection& conn);
  // "BEGIN IMMEDIATE": takes the database's write lock at once, so no
  // connection, of this process or another, commits until it ends.
  static std::expected<Transaction, StorageError> begin_immediate(Connection& conn);

  Transaction(Transaction&& other) noexcept;
  Transaction& operator=(Transaction&&) = delete;
  ~Transaction();

  std::expected<void, StorageError> commit();

 private:
  explicit Transaction(Connection& conn) : conn_(&conn) {}

  Connection* conn_;  // nullptr once committed or moved from
};

}  // namespace storage
