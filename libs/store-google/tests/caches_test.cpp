/*
 * Tests the LRU cache with a time to live and the write-through Play cache, using a manual clock
 * and a recording storage double. The fixture's clock is shared with every cache, so expiry
 * follows the test's `advance` calls. The PlayCache tests inspect the rows written to the storage
 * and the package lists it is asked to read, to show what memory answers and what falls through to
 * the store.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "libs/store-google/tests/recording_storage.h"
#include "quor-core/clock.h"
#include "store-google/play_cache.h"
#include "store-google/ttl_cache.h"

namespace store_google {
namespace {

using namespace std::chrono_literals;
using Packages = std::vector<std::string>;

// Freshness window given to PlayCache; the second PlayCache test places stored rows just either
// side of it.
constexpr auto kWeek = std::chrono::hours(24 * 7);

class CachesTest : public ::testing::Test {
 protected:
  // Held through shared_ptr so each cache sees the advances the test makes.
  std::shared_ptr<quor_core::ManualClock> clock_ =
      std::make_shared<quor_core::ManualClock>(1'700'000'000'000);
};

TEST_F(CachesTest, TtlCacheEvictsTheLeastRecentlyUsedEntry) {
  TtlCache<std::string, int> cache(2, 1h, clock_);
  cache.insert("a", 1);
  cache.insert("b", 2);
  // Reading "a" makes it most recently used, so inserting "c" at capacity 2 evicts "b" instead.
  EXPECT_EQ(cache.get("a"), 1);
  cache.insert("c", 3);
  EXPECT_EQ(cache.get("b"), std::nullopt);
  EXPECT_EQ(cache.get("a"), 1);
  EXPECT_EQ(cache.get("c"), 3);

  TtlCache<std::string, int> single(0, 1h, clock_);  // capacity 0 counts as 1
  single.insert("a", 1);
  single.insert("b", 2);
  EXPECT_EQ(single.get("a"), std::nullopt);
  EXPECT_EQ(single.get("b"), 2);
  // remove hands back the removed value, and nullopt once the key is gone.
  EXPECT_EQ(single.remove("b"), 2);
  EXPECT_EQ(single.remove("b"), std::nullopt);
}

TEST_F(CachesTest, TtlCacheEntriesExpireAtExactlyTheirTimeToLive) {
  TtlCache<std::string, int> cache(10, 1h, clock_);
  cache.insert("a", 1);
  // At 1h minus 1ns the entry is still served; one more nanosecond makes its age exactly 1h and it
  // is gone, so an age equal to the TTL counts as expired.
  clock_->advance(1h - 1ns);
  EXPECT_EQ(cache.get("a"), 1);
  clock_->advance(1ns);
  EXPECT_EQ(cache.get("a"), std::nullopt);
  cache.insert("b", 2);
  // The clock now reads earlier than the insert, and the expected hit shows that a negative age
  // does not expire the entry.
  clock_->advance(-1min);  // read behind the insert: age 0
  EXPECT_EQ(cache.get("b"), 2);
}

// The card id is the page's own id, so a caller passing another package can show which one the
// cache keys on.
PlayAppDetails details_of(std::string package, std::string name) {
  PlayAppDetails details;
  details.card.store = quor_core::Store::Google;
  details.card.id = std::move(package);
  details.card.name = std::move(name);
  details.card.developer = "Dev";
  details.card.rating_count = 7;
  details.card.installs = 100;
  details.short_description = "Short";
  return details;
}

TEST_F(CachesTest, PlayCacheWritesThroughAndServesBothLanguagesCases) {
  auto store = std::make_shared<testing::RecordingStorage>();
  PlayCache cache(store, clock_, kWeek, 100);
  // Stored with language "EN-us"; the row reaches the store lowercased.
  cache.store("com.a.b", details_of("com.page.name", "A"), "EN-us");
  ASSERT_EQ(store->details.size(), 1u);
  EXPECT_EQ(store->details[0].package, "com.a.b");  // the package asked for
  EXPECT_EQ(store->details[0].developer, "Dev");
  EXPECT_EQ(store->texts[0].language, "en-us");
  EXPECT_EQ(store->texts[0].fetched_at, clock_->now());

  const Packages packages = {"com.a.b", "COM.A.B"};
  // "com.a.b" comes from memory, while "COM.A.B" misses and is the only package read from the
  // store, which holds nothing under it: one result.
  const auto details = cache.lookup_details(packages);
  EXPECT_EQ(details.size(), 1u);
  EXPECT_EQ(details.at("com.a.b").installs, 100u);
  // Asked with "en-US" and answered from the text stored as "en-us", without any text read from
  // the store.
  const auto texts = cache.lookup_fresh(Packages{"com.a.b"}, "en-US");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts.at("com.a.b").short_description, "Short");
  // The package part of a key is case-sensitive: only it went to the store.
  EXPECT_EQ(store->reads, (std::vector<Packages>{{"COM.A.B"}}));
  EXPECT_TRUE(store->text_reads.empty());
}

TEST_F(CachesTest, PlayCacheAsksTheStoreOnceForEveryMissAndKeepsWhatItGives) {
  auto store = std::make_shared<testing::RecordingStorage>();
  const auto now = clock_->now();
  // One row fetched one week and 1ms ago (stale), one fetched one minute inside the week (fresh).
  store->details = {{1, "com.old", {}, {}, {}, {}, 0, now - kWeek - 1ms},
                    {2, "com.kept", {}, {}, {}, {}, 0, now - kWeek + 1min}};
  PlayCache cache(store, clock_, kWeek, 100);
  // An empty list is answered without a store read.
  EXPECT_TRUE(cache.lookup_details({}).empty());
  EXPECT_TRUE(store->reads.empty());

  const Packages packages = {"com.old", "com.kept", "com.none"};
  // All three misses go to the store in one read; only com.kept is fresh enough to be returned.
  EXPECT_EQ(cache.fresh_entries(packages).size(), 1u);
  EXPECT_EQ(store->reads, (std::vector<Packages>{packages}));
  // Now served from memory.
  EXPECT_EQ(cache.lookup_details(Packages{"com.kept"}).size(), 1u);
  EXPECT_EQ(store->reads.size(), 1u);
  // In memory for a minute only, but fetched almost a week ago: a miss the
  // store is asked about again.
  clock_->advance(2min);
  EXPECT_TRUE(cache.lookup_details(Packages{"com.kept"}).empty());
  EXPECT_EQ(store->reads.back(), (Packages{"com.kept"}));
}

}  // namespace
}  // namespace store_google
