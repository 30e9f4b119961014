/*
 * Tests for the market density repository, keyed by store, country and day, over five rows that
 * SetUp writes directly with SQL. Reads return one day's row or every row since a day, newest day
 * first and then by country. Upserts trim and lowercase the country and replace that day's row.
 * They refuse densities outside (0, 1] and country codes such as 'deu', and a refused upsert
 * leaves the stored row as it was.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "libs/storage/tests/storage_fixture.h"
#include "storage/own/sql_access.h"
#include "storage/repos/market_density.h"

namespace storage::repos {
namespace {

using namespace std::chrono_literals;
using quor_core::Store;
using storage::testing::ok;

class MarketDensityTest : public storage::testing::StorageTest {
 protected:
  void SetUp() override {
    // The rows cover a NULL density, a density stored as an integer, an earlier day and another
    // store, with computed_at in Unix milliseconds, so each read case has a row to hit.
    ok(sql_of(conn()).execute(
        "INSERT INTO market_density (store, country, day, density, shared_apps, computed_at) "
        "VALUES ('apple', 'de', '2024-05-01', NULL, 0, 5), ('apple', 'fr', '2024-05-02', 1, 7, 6), "
        "('apple', 'at', '2024-05-02', 0.25, 5, 7), ('apple', 'de', '2024-04-30', 0.5, 5, 8), "
        "('google', 'de', '2024-05-02', 0.5, 5, 9)"));
  }
};

TEST_F(MarketDensityTest, ReadsOneDayWithItsOptionalDensity) {
  const auto uncalibrated = ok(get_market_density(conn(), Store::Apple, "de", 2024y / 5 / 1));
  ASSERT_TRUE(uncalibrated);
  EXPECT_EQ(uncalibrated->density, std::nullopt);
  EXPECT_EQ(uncalibrated->shared_apps, 0u);
  EXPECT_EQ(uncalibrated->computed_at, quor_core::from_unix_millis(5));
  const auto whole = ok(get_market_density(conn(), Store::Apple, "fr", 2024y / 5 / 2));
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->density, 1.0);  // stored as the integer 1
  EXPECT_EQ(whole->shared_apps, 7u);
  // The store is part of the key: there is no Google row for fr on that day, so the read gives an
  // empty optional.
  EXPECT_EQ(ok(get_market_density(conn(), Store::Google, "fr", 2024y / 5 / 2)), std::nullopt);
}

TEST_F(MarketDensityTest, ListsNewestDayFirstThenByCountry) {
  std::vector<std::string> keys;
  // Since 2024-05-01 includes that day, and it leaves out the 04-30 row and the Google row.
  for (const MarketDensity& d :
       ok(list_market_density_since(conn(), Store::Apple, 2024y / 5 / 1))) {
    keys.push_back(format_day(d.day) + " " + d.country);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"2024-05-02 at", "2024-05-02 fr", "2024-05-01 de"}));

  // 4294967296 is 2^32, one above the largest 32-bit unsigned value, and the whole list read fails
  // on it rather than returning a wrapped count.
  ok(sql_of(conn()).execute(
      "UPDATE market_density SET shared_apps = 4294967296 WHERE country = 'at'"));
  EXPECT_FALSE(list_market_density_since(conn(), Store::Apple, 2024y / 5 / 1));
}

TEST_F(MarketDensityTest, UpsertReplacesTheDaysRowAndRefusesBadValues) {
  MarketDensity row{.store = Store::Apple,
                    .country = " DE ",
                    .day = 2024y / 5 / 1,
                    .density = 0.4,
                    .shared_apps = 6,
                    .computed_at = quor_core::from_unix_millis(99)};
  // ' DE ' becomes 'de', so this replaces the SetUp row for de on 2024-05-01 and the table still
  // holds five rows.
  const MarketDensity stored = ok(upsert_market_density(conn(), row));
  EXPECT_EQ(stored.country, "de");
  EXPECT_EQ(stored.density, 0.4);
  EXPECT_EQ(stored.shared_apps, 6u);
  EXPECT_EQ(stored.computed_at, quor_core::from_unix_millis(99));
  EXPECT_EQ(storage::testing::query_int(conn(), "SELECT count(*) FROM market_density"), 5);

  struct Case {
    std::optional<double> density;
    std::string country;
    std::string message;
  };
  const std::vector<Case> cases = {
      {0.0, "de", "density must be in (0, 1]"},
      {1.5, "de", "density must be in (0, 1]"},
      {std::nan(""), "de", "density must be in (0, 1]"},
      {0.5, "deu", "invalid country code 'deu'"},
  };
  for (const Case& c : cases) {
    MarketDensity bad = row;
    bad.density = c.density;
    bad.country = c.country;
    auto refused = upsert_market_density(conn(), bad);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "invalid input: " + c.message);
  }
  // None of the refused upserts changed the stored density.
  EXPECT_EQ(ok(get_market_density(conn(), Store::Apple, "de", 2024y / 5 / 1))->density, 0.4);
}

}  // namespace
}  // namespace storage::repos
