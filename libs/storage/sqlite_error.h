#pragma once

// The Database error of the last failed call on a connection.
#include "storage/error.h"

struct sqlite3;

namespace storage {

// SQLite's extended result code and its own message.
StorageError sqlite_error(sqlite3* db);

}  // namespace storage
