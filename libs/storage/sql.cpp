/*
 * Issues the SQL for run_atomic's savepoint under one fixed name. Nested units reuse that name,
 * and SQLite's ROLLBACK TO and RELEASE act on the innermost savepoint of that name.
 */
#include "storage/sql.h"

#include "quor-core/log.h"
#include "storage/own/sql_access.h"

namespace storage::detail {

std::expected<void, StorageError> open_savepoint(Connection& conn) {
  return sql_of(conn).execute_batch("SAVEPOINT storage_atomic");
}

std::expected<void, StorageError> release_savepoint(Connection& conn) {
  return sql_of(conn).execute_batch("RELEASE storage_atomic");
}

void abandon_savepoint(Connection& conn) {
  auto rolled_back =
      sql_of(conn).execute_batch("ROLLBACK TO storage_atomic; RELEASE storage_atomic");
  if (!rolled_back) {
    quor_core::log::error("storage::sql", "savepoint rollback failed",
                          {{"error", rolled_back.error().message()}});
  }
}

}  // namespace storage::detail
