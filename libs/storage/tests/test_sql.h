#pragma once

// SQL for the tests of the layers above storage, which set rows up and
// look at them as no repository does (a trigger that fails, a row of an
// old form, a count). The program itself has no such door.
#include "storage/connection.h"
#include "storage/own/sql_access.h"

namespace storage::testing {

inline SqlAccess test_sql(Connection& conn) {
  return sql_of(conn);
}

}  // namespace storage::testing
