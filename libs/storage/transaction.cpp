#include "storage/transaction.h"

#include <utility>

#include "storage/own/sql_access.h"

namespace storage {

std::expected<Transaction, StorageError> Transaction::begin(Connection& conn) {
  TRY(sql_of(conn).execute_batch("BEGIN DEFERRED"));
  return Transaction(conn);
}

std::expected<Transaction, StorageError> Transaction::begin_immediate(Connection& conn) {
  TRY(sql_of(conn).execute_batch("BEGIN IMMEDIATE"));
  return Transaction(conn);
}

Transaction::Transaction(Transaction&& other) noexcept
    : conn_(std::exchange(other.conn_, nullptr)) {}

Transaction::~Transaction() {
  // The error of the step that failed is what the caller reports; a failing
  // rollback adds nothing to it.
  if (conn_ != nullptr && conn_->in_transaction()) (void)sql_of(*conn_).execute_batch("ROLLBACK");
}

std::expected<void, StorageError> Transaction::commit() {
  TRY(sql_of(*conn_).execute_batch("COMMIT"));
  conn_ = nullptr;
  return {};
}

}  // namespace storage
