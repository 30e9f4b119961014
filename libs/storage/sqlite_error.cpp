/*
 * Wraps a connection's last failure as a Database error.
 */
#include "storage/sqlite_error.h"

#include <sqlite3.h>

namespace storage {

StorageError sqlite_error(sqlite3* db) {
  return StorageError::Database{sqlite3_extended_errcode(db), sqlite3_errmsg(db)};
}

}  // namespace storage
