/*
 * Tests the per-project store analytics repository. Rows are keyed by day, source and country;
 * their counts are summed on add, replaced by date range, and bounded on read and write. The tests
 * also cover the sync record and the deletion of both. Each test starts with one project from
 * add_project, and rows() reads all of 2024 by default.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "libs/storage/tests/storage_fixture.h"
#include "storage/own/sql_access.h"
#include "storage/repos/store_analytics.h"

namespace storage::repos {
namespace {

using namespace std::chrono_literals;
using storage::testing::ok;
using storage::testing::query_int;

// Page views and downloads default to zero, so a row can be built from impressions alone.
AnalyticsRow row(Day day, std::string source, std::string country, std::uint64_t impressions,
                 std::uint64_t page_views = 0, std::uint64_t downloads = 0) {
  return AnalyticsRow{day,         std::move(source), std::move(country),
                      impressions, page_views,        downloads};
}

class StoreAnalyticsTest : public storage::testing::StorageTest {
 protected:
  void SetUp() override { project_ = add_project("1"); }

  std::vector<AnalyticsRow> rows(Day first = 2024y / 1 / 1, Day last = 2024y / 12 / 31) {
    return ok(analytics_rows_between(conn(), project_, first, last));
  }

  std::int64_t project_ = 0;
};

// The report holds the same day and source under country "us" and under an empty country. Adding
// it twice doubles each count in place, and the read lists the empty country first.
TEST_F(StoreAnalyticsTest, AddingSumsIntoOneRowPerDaySourceAndCountry) {
  const std::vector<AnalyticsRow> report = {row(2024y / 5 / 1, "search", "us", 10, 5, 2),
                                            row(2024y / 5 / 1, "search", "", 1)};
  ok(add_analytics_rows(conn(), project_, report));
  ok(add_analytics_rows(conn(), project_, report));
  EXPECT_EQ(rows(), (std::vector<AnalyticsRow>{row(2024y / 5 / 1, "search", "", 2),
                                               row(2024y / 5 / 1, "search", "us", 20, 10, 4)}));
}

// The second call's valid first row must not be added either. Its 33-character companion source
// fails a check, so the stored impressions stay at 1.
TEST_F(StoreAnalyticsTest, AFailingRowLeavesNothingOfTheCall) {
  ok(add_analytics_rows(conn(), project_, std::vector{row(2024y / 5 / 1, "all", "", 1)}));
  const std::vector<AnalyticsRow> bad = {row(2024y / 5 / 1, "all", "", 5),
                                         row(2024y / 5 / 2, std::string(33, 's'), "", 1)};
  auto added = add_analytics_rows(conn(), project_, bad);
  ASSERT_FALSE(added);
  EXPECT_TRUE(added.error().is_constraint_violation());
  EXPECT_EQ(rows(), std::vector{row(2024y / 5 / 1, "all", "", 1)});
  // An unknown project id fails on the foreign key.
  auto orphan = add_analytics_rows(conn(), 999, std::vector{row(2024y / 5 / 1, "all", "", 1)});
  ASSERT_FALSE(orphan);
  EXPECT_TRUE(orphan.error().is_constraint_violation());
}

// Replacing May removes its first and last days inclusive and inserts the new row, while April 30
// and June 1 stay.
TEST_F(StoreAnalyticsTest, ReplacingAMonthLeavesItsNeighboursAlone) {
  std::vector<AnalyticsRow> stored;
  for (Day day : {2024y / 4 / 30, 2024y / 5 / 1, 2024y / 5 / 2, 2024y / 5 / 31, 2024y / 6 / 1}) {
    stored.push_back(row(day, "all", "", 1));
  }
  ok(add_analytics_rows(conn(), project_, stored));
  ok(replace_analytics_range(conn(), project_, 2024y / 5 / 1, 2024y / 5 / 31,
                             std::vector{row(2024y / 5 / 2, "all", "", 7)}));
  EXPECT_EQ(rows(),
            (std::vector{row(2024y / 4 / 30, "all", "", 1), row(2024y / 5 / 2, "all", "", 7),
                         row(2024y / 6 / 1, "all", "", 1)}));
  // An empty replacement clears its range.
  ok(replace_analytics_range(conn(), project_, 2024y / 4 / 1, 2024y / 4 / 30, {}));
  EXPECT_EQ(rows(2024y / 4 / 1, 2024y / 4 / 30), std::vector<AnalyticsRow>{});
}

// The replacement's empty source is refused, and nothing of the failed replace is kept: the stored
// May row survives.
TEST_F(StoreAnalyticsTest, AFailedReplaceKeepsTheStoredMonth) {
  ok(add_analytics_rows(conn(), project_, std::vector{row(2024y / 5 / 3, "all", "", 3)}));
  auto replaced = replace_analytics_range(conn(), project_, 2024y / 5 / 1, 2024y / 5 / 31,
                                          std::vector{row(2024y / 5 / 2, "", "", 1)});
  ASSERT_FALSE(replaced);
  EXPECT_EQ(rows(), std::vector{row(2024y / 5 / 3, "all", "", 3)});
}

// The uint64 maximum is stored as the int64 maximum. A negative count forced in with the checks
// off reads back as 0.
TEST_F(StoreAnalyticsTest, CountsAreBoundedBothWays) {
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  ok(add_analytics_rows(conn(), project_, std::vector{row(2024y / 5 / 1, "all", "", kMax)}));
  EXPECT_EQ(query_int(conn(), "SELECT impressions FROM store_analytics"),
            std::numeric_limits<std::int64_t>::max());
  ASSERT_TRUE(sql_of(conn()).execute_batch("PRAGMA ignore_check_constraints = ON"));
  ok(sql_of(conn()).execute("UPDATE store_analytics SET impressions = -5"));
  EXPECT_EQ(rows(), std::vector{row(2024y / 5 / 1, "all", "", 0)});
}

// The sync record keeps its seen list in order, a null message and a timestamp. Saving again
// replaces it.
TEST_F(StoreAnalyticsTest, SyncRecordsAndProjectDeletion) {
  EXPECT_FALSE(ok(get_analytics_sync(conn(), project_)));
  const AnalyticsSync sync{.state = "requested",
                           .message = "preparing",
                           .seen = {"2024-05", "r-1", "2024-04"},
                           .synced_at = quor_core::from_unix_millis(5'000)};
  ok(save_analytics_sync(conn(), project_, sync));
  const auto stored = ok(get_analytics_sync(conn(), project_));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->state, "requested");
  EXPECT_EQ(stored->message, "preparing");
  EXPECT_EQ(stored->seen, sync.seen);
  EXPECT_EQ(stored->synced_at, sync.synced_at);
  ok(save_analytics_sync(
      conn(), project_,
      AnalyticsSync{.state = "ok", .message = std::nullopt, .seen = {}, .synced_at = {}}));
  EXPECT_EQ(ok(get_analytics_sync(conn(), project_))->message, std::nullopt);

  // A seen value that is not a list of strings fails the read as a conversion error at column 2.
  ok(sql_of(conn()).execute("UPDATE store_analytics_sync SET seen = '[1]'"));
  EXPECT_EQ(get_analytics_sync(conn(), project_).error().message(),
            "database error: conversion failed at column 2: not a JSON array of strings");

  // The temporary trigger makes deleting the sync row fail. The analytics count then stays 1, so
  // both deletes commit together or not at all.
  ok(add_analytics_rows(conn(), project_, std::vector{row(2024y / 5 / 1, "all", "", 1)}));
  // A failure of the second delete keeps the counts as well.
  ASSERT_TRUE(sql_of(conn()).execute_batch(
      "CREATE TEMP TRIGGER refuse BEFORE DELETE ON main.store_analytics_sync "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  EXPECT_FALSE(delete_project_analytics(conn(), project_));
  EXPECT_EQ(query_int(conn(), "SELECT count(*) FROM store_analytics"), 1);
  ASSERT_TRUE(sql_of(conn()).execute_batch("DROP TRIGGER temp.refuse"));
  ok(delete_project_analytics(conn(), project_));
  EXPECT_EQ(query_int(conn(), "SELECT count(*) FROM store_analytics"), 0);
  EXPECT_EQ(query_int(conn(), "SELECT count(*) FROM store_analytics_sync"), 0);
  // Deleting again, with nothing left, still succeeds.
  ok(delete_project_analytics(conn(), project_));
}

}  // namespace
}  // namespace storage::repos
