/*
 * Tests the snapshot repository against rows written raw by store_snapshot. It covers finding the
 * newest snapshot, the one for a given day and the one before a day, changing a row's metrics,
 * refusing rows that cannot be read, reading stored top cards, and validating an upsert before it
 * writes. Lookups go by store, country and phrase, with the inputs normalised as the first test
 * shows.
 */
#include <gtest/gtest.h>

#include "libs/storage/tests/snapshot_rows.h"
#include "libs/storage/tests/storage_fixture.h"
#include "storage/own/sql_access.h"
#include "storage/repos/snapshots.h"

namespace storage::repos {
namespace {

using quor_core::Store;
using storage::testing::ok;
using storage::testing::store_snapshot;
using storage::testing::StoredSnapshot;

// Parses a test date and throws on a bad literal, so the test stops there.
Day day(std::string_view text) {
  return parse_day_column(text).value();
}

class SnapshotsTest : public storage::testing::StorageTest {};

// An empty table yields nullopt from all three reads, not an error.
TEST_F(SnapshotsTest, SingleReadsFindTheNewestTheDayAndTheOneBefore) {
  EXPECT_EQ(ok(latest_snapshot(conn(), Store::Apple, "us", "habit tracker")), std::nullopt);
  EXPECT_EQ(ok(previous_snapshot(conn(), Store::Apple, "us", "x", day("2024-05-01"))),
            std::nullopt);
  EXPECT_EQ(ok(get_snapshot_for_day(conn(), Store::Apple, "us", "x", day("2024-05-01"))),
            std::nullopt);
  const auto first = store_snapshot(conn(), {.phrase = "Habit Tracker",
                                             .day = "2024-05-01",
                                             .result_ids = R"(["1","2"])",
                                             .volume = 40,
                                             .difficulty = 0,
                                             .checked_at = 1'714'550'400'123});
  const auto third = store_snapshot(conn(), {.phrase = "Habit Tracker", .day = "2024-05-03"});
  // Newer rows in another country and in another store, which the Apple "us" reads must skip.
  store_snapshot(conn(), {.phrase = "habit tracker", .day = "2024-05-09", .country = "gb"});
  store_snapshot(conn(), {.phrase = "habit tracker", .day = "2024-05-09", .store = Store::Google});

  // The country is trimmed and lower-cased, and the phrase is trimmed and matched without case.
  // This finds the 2024-05-03 row, not the later gb or Google ones.
  const auto latest = ok(latest_snapshot(conn(), Store::Apple, " US ", "  habit TRACKER "));
  ASSERT_TRUE(latest);
  EXPECT_EQ(latest->id, third);
  EXPECT_EQ(latest->day, day("2024-05-03"));

  // The newest row strictly before 2024-05-03 is the first one. It comes back with the phrase as
  // stored and its ids parsed from JSON.
  const auto previous =
      ok(previous_snapshot(conn(), Store::Apple, "us", "habit tracker", day("2024-05-03")));
  ASSERT_TRUE(previous);
  EXPECT_EQ(previous->id, first);
  EXPECT_EQ(previous->store, Store::Apple);
  EXPECT_EQ(previous->country, "us");
  EXPECT_EQ(previous->phrase, "Habit Tracker");
  EXPECT_EQ(previous->result_ids, (std::vector<std::string>{"1", "2"}));
  EXPECT_TRUE(previous->top.empty());
  EXPECT_EQ(previous->volume, 40);
  EXPECT_EQ(previous->difficulty, 0);
  EXPECT_EQ(previous->checked_at, quor_core::from_unix_millis(1'714'550'400'123));
  // Nothing lies before the earliest day.
  EXPECT_EQ(ok(previous_snapshot(conn(), Store::Apple, "us", "habit tracker", day("2024-05-01"))),
            std::nullopt);

  // A day lookup needs that exact day, so 2024-05-02 finds nothing.
  EXPECT_EQ(
      ok(get_snapshot_for_day(conn(), Store::Apple, "us", "HABIT tracker", day("2024-05-01")))->id,
      first);
  EXPECT_EQ(
      ok(get_snapshot_for_day(conn(), Store::Apple, "us", "habit tracker", day("2024-05-02"))),
      std::nullopt);
  // A bad country is an input error, while a blank phrase below only finds nothing.
  EXPECT_EQ(latest_snapshot(conn(), Store::Apple, "usa", "habit tracker").error().message(),
            "invalid input: invalid country code 'usa'");
  EXPECT_EQ(ok(latest_snapshot(conn(), Store::Apple, "us", "  ")), std::nullopt);
}

TEST_F(SnapshotsTest, MetricsAreSetClearedAndChecked) {
  const auto id =
      store_snapshot(conn(), {.phrase = "a", .day = "2024-05-01", .volume = 9, .difficulty = 9});
  // Volume becomes 100, and nullopt clears difficulty.
  ASSERT_TRUE(set_snapshot_metrics(conn(), id, 100, std::nullopt));
  auto stored = ok(latest_snapshot(conn(), Store::Apple, "us", "a")).value();
  EXPECT_EQ(stored.volume, 100);
  EXPECT_EQ(stored.difficulty, std::nullopt);

  // Both metrics must lie in 0..=100. A refused call leaves the stored 100 in place, and an
  // unknown id gets its own error.
  EXPECT_EQ(set_snapshot_metrics(conn(), id, 101, 5).error().message(),
            "invalid input: metric must be 0..=100");
  EXPECT_EQ(set_snapshot_metrics(conn(), id, 5, 255).error().message(),
            "invalid input: metric must be 0..=100");
  EXPECT_EQ(ok(latest_snapshot(conn(), Store::Apple, "us", "a"))->volume, 100);
  EXPECT_EQ(set_snapshot_metrics(conn(), 4242, 1, 1).error().message(), "snapshot 4242 not found");
}

// With check constraints off, rows the schema would refuse can be stored. Each row has its own
// phrase so the latest read lands on it, and that read must fail as a Database error.
TEST_F(SnapshotsTest, UnreadableRowsFailTheRead) {
  ASSERT_TRUE(sql_of(conn()).execute("PRAGMA ignore_check_constraints = ON"));
  const std::vector<StoredSnapshot> bad = storage::testing::unreadable_snapshots();
  for (const StoredSnapshot& s : bad) {
    store_snapshot(conn(), s);
    auto read = latest_snapshot(conn(), Store::Apple, "us", s.phrase);
    ASSERT_FALSE(read) << s.phrase;
    EXPECT_TRUE(read.error().is<StorageError::Database>()) << read.error().message();
  }
}

// The stored card form uses snake_case keys. Keys it does not know, such as iconUrl, are skipped,
// and a card keeps its own store even inside an Apple snapshot.
TEST_F(SnapshotsTest, TopCardsAreReadInTheirStorageForm) {
  store_snapshot(conn(), {.phrase = "stored",
                          .day = "2024-05-01",
                          .top = R"([{"store":"google","id":"com.a","name":"A","rating_count":3,)"
                                 R"("rating":4.5,"iconUrl":"skipped"}])"});
  const auto cards = ok(latest_snapshot(conn(), Store::Apple, "us", "stored")).value().top;
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(cards[0].store, Store::Google);
  EXPECT_EQ(cards[0].id, "com.a");
  EXPECT_EQ(cards[0].rating_count, 3u);
  EXPECT_EQ(cards[0].rating, 4.5f);
  EXPECT_EQ(cards[0].icon_url, std::nullopt);

  // The command form (camelCase keys) is not the stored form.
  store_snapshot(conn(), {.phrase = "command",
                          .day = "2024-05-01",
                          .top = R"([{"store":"apple","id":"1","name":"A","ratingCount":3}])"});
  // The camelCase ratingCount leaves rating_count missing, which fails the read.
  auto read = latest_snapshot(conn(), Store::Apple, "us", "command");
  ASSERT_FALSE(read);
  EXPECT_NE(read.error().message().find("missing field `rating_count`"), std::string::npos)
      << read.error().message();
}

// Each case spoils one field of an otherwise valid page. Upsert must return the input error, and
// the table must still be empty afterwards.
TEST_F(SnapshotsTest, UpsertRefusesBadValuesBeforeAnyWrite) {
  SerpSnapshot page;
  page.country = "us";
  page.phrase = "sleep";
  page.day = day("2024-05-01");
  struct Case {
    void (*spoil)(SerpSnapshot&);
    std::string message;
  };
  const std::vector<Case> cases = {
      {[](SerpSnapshot& p) { p.volume = 101; }, "metric must be 0..=100"},
      {[](SerpSnapshot& p) { p.difficulty = 255; }, "metric must be 0..=100"},
      {[](SerpSnapshot& p) { p.phrase = " \t "; }, "phrase must not be empty"},
      {[](SerpSnapshot& p) { p.country = "u1"; }, "invalid country code 'u1'"},
  };
  for (const Case& c : cases) {
    // Takes a fresh copy for each case, so spoiled fields do not pile up.
    SerpSnapshot spoiled = page;
    c.spoil(spoiled);
    auto stored = upsert_snapshot(conn(), spoiled);
    ASSERT_FALSE(stored);
    EXPECT_EQ(stored.error().message(), "invalid input: " + c.message);
  }
  EXPECT_EQ(storage::testing::query_int(conn(), "SELECT count(*) FROM serp_snapshots"), 0);
}

}  // namespace
}  // namespace storage::repos
