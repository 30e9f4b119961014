/*
 * Checks the per-country lookup cache, built with the client's own capacity and lifetime on a
 * manual clock. Entries, including markers for ids a lookup did not return, expire a day after
 * insertion, and probing them does not extend that. A full cache evicts the least recently used
 * key, and both probes and rewrites count as use.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "quor-core/clock.h"
#include "store-apple/client.h"
#include "store-apple/lookup_cache.h"

namespace store_apple {
namespace {

using namespace std::chrono_literals;

quor_core::AppSummary app(std::string id) {
  quor_core::AppSummary card;
  card.id = id;
  card.name = "App " + id;
  return card;
}

class LookupCacheTest : public ::testing::Test {
 protected:
  std::shared_ptr<quor_core::ManualClock> clock_ = std::make_shared<quor_core::ManualClock>();
  // Using the client's own constants keeps the test in step with the values the client runs with.
  AppleLookupCache cache_{clock_, AppleStoreClient::kLookupCacheCapacity,
                          AppleStoreClient::kLookupTtl};
};

TEST_F(LookupCacheTest, EntriesLiveJustUnderADay) {
  cache_.insert("us", "1", app("1"));
  // Expiry is exact: the entry is alive at one nanosecond under 24 hours and gone at 24. The
  // country is part of the key.
  clock_->advance(24h - 1ns);
  EXPECT_EQ(cache_.probe("us", "1"), CachedLookup{app("1")});
  EXPECT_EQ(cache_.probe("gb", "1"), std::nullopt);

  // A hit does not refresh the fetched time.
  clock_->advance(1ns);
  EXPECT_EQ(cache_.probe("us", "1"), std::nullopt);
  // Probing an expired entry also removes it, so the size drops to zero.
  EXPECT_EQ(cache_.size(), 0u);
}

TEST_F(LookupCacheTest, MissingMarkersCoverTheIdsNotFound) {
  const std::vector<std::string> batch = {"1", "2", "3"};
  // Empty markers are written only for batch ids missing from the found map. The found app 2 is
  // not written, so probing it misses.
  cache_.insert_missing("us", batch, AppsById{{"2", app("2")}});
  EXPECT_EQ(cache_.probe("us", "1"), CachedLookup{});
  EXPECT_EQ(cache_.probe("us", "2"), std::nullopt);
  EXPECT_EQ(cache_.probe("us", "3"), CachedLookup{});

  // A later answer replaces the marker.
  cache_.insert("us", "3", app("3"));
  EXPECT_EQ(cache_.probe("us", "3"), CachedLookup{app("3")});
  clock_->advance(24h);
  EXPECT_EQ(cache_.probe("us", "1"), std::nullopt);
}

TEST_F(LookupCacheTest, AFullCacheDropsTheLeastRecentlyUsed) {
  const std::size_t capacity = AppleStoreClient::kLookupCacheCapacity;
  // Probing 0 makes it recent, so 1 becomes the oldest and is evicted when "new" arrives.
  for (std::size_t i = 0; i < capacity; ++i) cache_.insert("us", std::to_string(i), app("x"));
  ASSERT_TRUE(cache_.probe("us", "0"));  // used a moment ago: survives
  cache_.insert("us", "new", app("new"));
  EXPECT_EQ(cache_.size(), capacity);
  EXPECT_TRUE(cache_.probe("us", "0"));
  EXPECT_FALSE(cache_.probe("us", "1"));
  EXPECT_TRUE(cache_.probe("us", "2"));
  EXPECT_TRUE(cache_.probe("us", "new"));

  // Rewriting a key makes it the most recent.
  cache_.insert("us", "2", app("2"));
  cache_.insert("us", "newer", app("newer"));
  EXPECT_TRUE(cache_.probe("us", "2"));
  EXPECT_FALSE(cache_.probe("us", "3"));
}

}  // namespace
}  // namespace store_apple
