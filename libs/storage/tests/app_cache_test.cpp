/*
 * Tests the app cache repository: storing an entry with its text, reading them back by store, ids,
 * language and a least fetch time, refusing bad input without keeping any part of the call, and
 * purging old rows. The fixture's store helper wraps each store in ok, so a failing store fails
 * the test. rows counts both tables together, so one number shows whether a refused store left
 * anything behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "libs/storage/tests/storage_fixture.h"
#include "storage/own/sql_access.h"
#include "storage/repos/app_cache.h"

namespace storage::repos {
namespace {

using namespace std::chrono_literals;
using quor_core::Store;
using storage::testing::ok;
using storage::testing::query_int;

// Default fetch time of every helper-built row; reads bounded at this instant see such rows, while
// a bound one millisecond later sees none.
const quor_core::TimePoint kFetched = quor_core::from_unix_millis(10'000);

// Builds a Google Play entry with every optional detail set, so a test can reset fields and check
// that they read back as none.
AppCacheEntry entry(std::string app_id, quor_core::TimePoint fetched = kFetched) {
  AppCacheEntry e;
  e.store = Store::Google;
  e.app_id = std::move(app_id);
  e.developer = "Dev";
  e.rating = 4.5f;
  e.rating_count = 120;
  e.installs = 5'000;
  e.fetched_at = fetched;
  return e;
}

// The language is passed as given, so tests can hand in padded or mixed-case text and check how
// the store normalises it.
AppCacheText text(std::string app_id, std::string language = "en-us",
                  quor_core::TimePoint fetched = kFetched) {
  AppCacheText t;
  t.store = Store::Google;
  t.app_id = std::move(app_id);
  t.language = std::move(language);
  t.name = "Name";
  t.fetched_at = fetched;
  return t;
}

class AppCacheTest : public storage::testing::StorageTest {
 protected:
  void store(const AppCacheEntry& e, const AppCacheText& t) {
    ok(store_app_cache_entries(conn(), e, t));
  }
  std::int64_t rows() {
    return query_int(conn(),
                     "SELECT (SELECT count(*) FROM app_cache) + "
                     "(SELECT count(*) FROM app_cache_text)");
  }
};

TEST_F(AppCacheTest, ReadsAcrossTheChunkBoundaryAndOnlyFreshEnoughRows) {
  std::vector<std::string> ids;
  // One transaction around all the stores commits them together rather than one by one.
  ok(sql_of(conn()).execute("BEGIN"));
  // The inclusive bound stores one id more than a read chunk holds, so reading them all has to go
  // past the first chunk.
  for (int i = 0; i <= static_cast<int>(kAppCacheReadChunk); ++i) {
    ids.push_back("app." + std::to_string(i));
    store(entry(ids.back()), text(ids.back()));
  }
  ok(sql_of(conn()).execute("COMMIT"));
  // An id with no stored row; the read skips it, so the count stays at one chunk plus one.
  ids.push_back("app.missing");

  auto entries = ok(read_app_cache_entries(conn(), Store::Google, ids, kFetched));
  ASSERT_EQ(entries.size(), kAppCacheReadChunk + 1);
  std::vector<std::string> found;
  for (const auto& e : entries) found.push_back(e.app_id);
  std::sort(found.begin(), found.end());
  EXPECT_TRUE(std::binary_search(found.begin(), found.end(), "app.400"));  // second chunk
  EXPECT_EQ(ok(read_app_cache_texts(conn(), Store::Google, ids, "en-us", kFetched)).size(),
            kAppCacheReadChunk + 1);

  // A bound one millisecond past the fetch time, another store and an empty id list each read as
  // nothing.
  EXPECT_TRUE(ok(read_app_cache_entries(conn(), Store::Google, ids, kFetched + 1ms)).empty());
  EXPECT_TRUE(ok(read_app_cache_entries(conn(), Store::Apple, ids, kFetched)).empty());
  EXPECT_TRUE(ok(read_app_cache_entries(conn(), Store::Google, {}, kFetched)).empty());
}

TEST_F(AppCacheTest, StoresDetailsAndTextsAndReplacesThemOnTheNextStore) {
  AppCacheEntry e = entry("com.example");
  // The padded, mixed-case language is stored trimmed and lower-cased, as the read-back below
  // checks; a padded upper-case query language finds it.
  store(e, text("com.example", " EN-us "));
  auto read = ok(read_app_cache_entries(conn(), Store::Google,
                                        std::vector<std::string>{"com.example"}, kFetched));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].rating, 4.5f);
  EXPECT_EQ(read[0].installs, 5'000u);
  EXPECT_EQ(read[0].developer, "Dev");

  const std::vector<std::string> ids = {"com.example"};
  const auto texts = ok(read_app_cache_texts(conn(), Store::Google, ids, "  EN-US ", kFetched));
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].language, "en-us");
  EXPECT_TRUE(ok(read_app_cache_texts(conn(), Store::Google, ids, "de", kFetched)).empty());

  // Clearing the optional details and storing again replaces the rows rather than adding to them:
  // the details read back as none, and the count stays at one entry plus one text.
  e.installs.reset();
  e.rating.reset();
  e.developer.reset();
  store(e, text("com.example"));
  read = ok(read_app_cache_entries(conn(), Store::Google, ids, kFetched));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].installs, std::nullopt);
  EXPECT_EQ(read[0].rating, std::nullopt);
  EXPECT_EQ(read[0].developer, std::nullopt);
  EXPECT_EQ(rows(), 2);
}

TEST_F(AppCacheTest, RefusesBadValuesAndStoresNothingOfTheCall) {
  // One past the largest int64, which an SQLite integer cannot hold, so the store must refuse it
  // in both the installs and the rating count field.
  constexpr std::uint64_t kTooLarge = std::uint64_t{std::numeric_limits<std::int64_t>::max()} + 1;
  AppCacheEntry many_installs = entry("a");
  many_installs.installs = kTooLarge;
  AppCacheEntry many_ratings = entry("a");
  many_ratings.rating_count = kTooLarge;
  struct Case {
    AppCacheEntry entry;
    AppCacheText text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {entry(" "), text("a"), "invalid input: app id is required"},
      {entry("a"), text(" \t"), "invalid input: app id is required"},
      {entry("a"), text("a", "  "), "invalid input: language is required"},
      {many_installs, text("a"), "invalid input: installs out of range"},
      {many_ratings, text("a"), "invalid input: rating count out of range"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(store_app_cache_entries(conn(), c.entry, c.text).error().message(), c.message);
  }
  // A text the database refuses takes its entry with it.
  ASSERT_TRUE(sql_of(conn()).execute_batch(
      "CREATE TEMP TRIGGER refuse BEFORE INSERT ON main.app_cache_text "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  // The trigger aborts every text insert, so the store fails, and a count of zero shows that its
  // entry was undone as well.
  EXPECT_FALSE(store_app_cache_entries(conn(), entry("a"), text("a")));
  EXPECT_EQ(rows(), 0);
  // A blank language is refused on read as well, even with no ids to read.
  EXPECT_EQ(read_app_cache_texts(conn(), Store::Google, {}, " ", kFetched).error().message(),
            "invalid input: language is required");
}

TEST_F(AppCacheTest, StoredCountsBelowZeroReadAsNoneAndPurgeEmptiesOldRows) {
  store(entry("old", kFetched - 1ms), text("old", "en", kFetched - 1ms));
  store(entry("new"), text("new"));
  // With check constraints ignored, the update can write negative counts that the schema would
  // otherwise refuse.
  ASSERT_TRUE(sql_of(conn()).execute_batch("PRAGMA ignore_check_constraints = ON"));
  ok(sql_of(conn()).execute("UPDATE app_cache SET rating_count = -1, installs = -1"));
  const auto read = ok(read_app_cache_entries(
      conn(), Store::Google, std::vector<std::string>{"old", "new"}, kFetched - 1ms));
  ASSERT_EQ(read.size(), 2u);
  // A negative rating count reads back as zero, while negative installs read back as none.
  EXPECT_EQ(read[0].rating_count, 0u);
  EXPECT_EQ(read[0].installs, std::nullopt);

  // Purging at kFetched removes only the older entry and its text, two rows; one millisecond later
  // the newer pair goes too.
  EXPECT_EQ(ok(purge_app_cache(conn(), kFetched)), 2);
  EXPECT_EQ(rows(), 2);
  EXPECT_EQ(ok(purge_app_cache(conn(), kFetched + 1ms)), 2);
  EXPECT_EQ(rows(), 0);
}

}  // namespace
}  // namespace storage::repos
