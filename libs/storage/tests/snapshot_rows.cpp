/*
 * Writes search snapshot rows straight into serp_snapshots with SQL, skipping the repository's
 * checks, and supplies dates and rows that tests read back through the repository.
 * StoredSnapshot's defaults fill every column a test leaves out.
 */
#include "libs/storage/tests/snapshot_rows.h"

#include <gtest/gtest.h>

#include "storage/own/sql_access.h"

namespace storage::testing {

// Works on sys_days, so month ends are crossed correctly: 2024-05-31 with 31 gives "2024-04-30".
std::string stored_day_before(Day day, int days) {
  return format_day(Day(std::chrono::sys_days(day) - std::chrono::days(days)));
}

// Binds every field by position. A failed insert records a non-fatal test failure, and the
// returned id comes from the connection's last insert.
std::int64_t store_snapshot(Connection& conn, const StoredSnapshot& s) {
  auto inserted = sql_of(conn).execute(
      "INSERT INTO serp_snapshots (store, country, phrase, day, result_ids, top, volume, "
      "difficulty, checked_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
      s.store, s.country, s.phrase, s.day, s.result_ids, s.top, s.volume, s.difficulty,
      s.checked_at);
  EXPECT_TRUE(inserted) << inserted.error().message();
  return conn.last_insert_rowid();
}

std::vector<StoredSnapshot> unreadable_snapshots() {
  return {
      {.phrase = "day", .day = "2024-5-1"},
      {.phrase = "ids", .day = "2024-05-01", .result_ids = "[\"1\"] x"},
      {.phrase = "id types", .day = "2024-05-01", .result_ids = "[1]"},
      {.phrase = "cards", .day = "2024-05-01", .top = R"([{"id":"1"}])"},
      {.phrase = "volume", .day = "2024-05-01", .volume = 256},
      {.phrase = "difficulty", .day = "2024-05-01", .difficulty = -1},
  };
}

}  // namespace storage::testing
