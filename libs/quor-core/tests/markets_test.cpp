/*
 * Checks the per-store market tables and the lookups over them. store_markets(store) returns a
 * store's rows in a fixed order, and store_locales(store) returns its listing locales. find_market
 * and find_store_locale map text to a pointer into those rows, or nullptr. market_potential scores
 * a row out of 10 against a reference row, and each store's us row scores 10.
 */
#include "quor-core/markets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quor_core {
namespace {

// Linear search over one store's rows for an exact country code, with no normalising.
bool has_country(Store store, std::string_view country) {
  return std::ranges::any_of(store_markets(store),
                             [&](const MarketInfo& m) { return m.country == country; });
}

// The counts differ by one row per table, and the order check below confirms that this row is cn.
TEST(Markets, TablesHaveTheirRowsInOrder) {
  const auto apple = store_markets(Store::Apple);
  const auto google = store_markets(Store::Google);
  ASSERT_EQ(apple.size(), 54u);
  ASSERT_EQ(google.size(), 53u);
  EXPECT_EQ(store_locales(Store::Apple).size(), 50u);
  EXPECT_EQ(store_locales(Store::Google).size(), 48u);
  for (auto list : {apple, google}) {
    EXPECT_EQ(list.front().country, "us");
    EXPECT_EQ(list.back().country, "pk");
  }
  EXPECT_TRUE(has_country(Store::Apple, "cn"));
  EXPECT_FALSE(has_country(Store::Google, "cn"));
  // Google Play keeps the App Store's order with China left out.
  std::vector<std::string> apple_without_china;
  for (const MarketInfo& m : apple) {
    if (m.country != "cn") apple_without_china.push_back(m.country);
  }
  std::vector<std::string> google_countries;
  for (const MarketInfo& m : google) google_countries.push_back(m.country);
  EXPECT_EQ(google_countries, apple_without_china);
  for (const MarketInfo& m : apple) EXPECT_EQ(m.store, Store::Apple);
  for (const MarketInfo& m : google) EXPECT_EQ(m.store, Store::Google);
}

// A Store::Google row leaves both apple_ ids empty, and access_note is empty where no note
// applies. The us shares 0.57 and 0.43 sum to 1, and the Store::Google row lists its own two
// locales rather than the other store's ten.
TEST(Markets, UnitedStatesRowsCarryTheirStoresFigures) {
  const MarketInfo* apple = find_market(Store::Apple, "us");
  ASSERT_NE(apple, nullptr);
  EXPECT_EQ(apple->name, "United States");
  EXPECT_EQ(apple->apple_storefront_id, 143441u);
  EXPECT_EQ(apple->apple_language_id, 1u);
  EXPECT_EQ(apple->search_language, "en");
  ASSERT_EQ(apple->listing_locales.size(), 10u);
  EXPECT_EQ(apple->listing_locales.front(), "en-US");
  EXPECT_EQ(apple->listing_locales.back(), "ar-SA");
  EXPECT_TRUE(apple->english_search);
  EXPECT_TRUE(apple->featured);
  EXPECT_DOUBLE_EQ(apple->platform_share_pct, 0.57);
  EXPECT_DOUBLE_EQ(apple->population_m, 335);
  EXPECT_FALSE(apple->access_note);

  const MarketInfo* google = find_market(Store::Google, "us");
  ASSERT_NE(google, nullptr);
  EXPECT_DOUBLE_EQ(google->platform_share_pct, 0.43);
  EXPECT_FALSE(google->apple_storefront_id);
  EXPECT_FALSE(google->apple_language_id);
  EXPECT_EQ(google->listing_locales, (std::vector<std::string>{"en-US", "es-US"}));
}

// Belgium has a storefront id but no language id, so the two ids are set independently. Mexico
// searches in es-419 while being featured without English search.
TEST(Markets, NamedRowsKeepTheirOwnValues) {
  const MarketInfo* belgium = find_market(Store::Apple, "be");
  ASSERT_NE(belgium, nullptr);
  EXPECT_FALSE(belgium->apple_language_id);
  EXPECT_EQ(belgium->apple_storefront_id, 143446u);
  EXPECT_EQ(belgium->search_language, "nl");

  const MarketInfo* russia = find_market(Store::Google, "ru");
  ASSERT_NE(russia, nullptr);
  EXPECT_DOUBLE_EQ(russia->access_pct, 0.1);
  EXPECT_EQ(russia->access_note,
            "Store payments to Apple/Google are largely blocked; paid apps and subscriptions "
            "rarely convert");

  const MarketInfo* mexico = find_market(Store::Google, "mx");
  ASSERT_NE(mexico, nullptr);
  EXPECT_EQ(mexico->search_language, "es-419");
  EXPECT_TRUE(mexico->featured);
  EXPECT_FALSE(mexico->english_search);
}

// Both lookups fold case and trim surrounding white space, including Unicode no-break and
// ideographic spaces, but keep inner spaces, so "u s" and "usa" fail and an empty string finds
// nothing. find_store_locale also treats _ and - alike and matches only whole codes listed for
// that store. "en" alone fails, and "zh-Hans" is found only under Store::Apple.
TEST(Markets, LookupsNormaliseTheirInput) {
  using Lookup = const MarketInfo* (*)(Store, std::string_view);
  struct Case {
    Lookup lookup;
    Store store;
    std::string_view text;
    const char* expected;  // nullptr: not found
  };
  const std::vector<Case> cases = {
      {find_market, Store::Apple, "US", "us"},
      {find_market, Store::Apple, "us", "us"},
      {find_market, Store::Apple, "  us\t", "us"},
      {find_market, Store::Apple, "\u00a0us\u3000", "us"},  // Unicode white space
      {find_market, Store::Apple, "usa", nullptr},
      {find_market, Store::Apple, "", nullptr},
      {find_market, Store::Apple, "u s", nullptr},
      {find_market, Store::Apple, "cn", "cn"},
      {find_market, Store::Google, "cn", nullptr},
      {find_market, Store::Google, "PK", "pk"},
      {find_store_locale, Store::Apple, "ca", "es"},
      {find_store_locale, Store::Google, "iw_IL", "il"},
      {find_store_locale, Store::Google, "zh-Hans", nullptr},  // an App Store code only
      {find_store_locale, Store::Apple, "zh-Hans", "cn"},
      {find_store_locale, Store::Apple, "en", nullptr},
      {find_store_locale, Store::Apple, "en_gb", "gb"},
      {find_store_locale, Store::Apple, " EN-GB ", "gb"},
      {find_store_locale, Store::Apple, "en-GB", "gb"},
      {find_store_locale, Store::Google, "zh-CN", "sg"},
      {find_store_locale, Store::Google, "es-419", "mx"},
      {find_store_locale, Store::Apple, "", nullptr},
  };
  for (const Case& c : cases) {
    const MarketInfo* found = c.lookup(c.store, c.text);
    if (c.expected == nullptr) {
      EXPECT_EQ(found, nullptr) << '"' << c.text << '"';
    } else {
      ASSERT_NE(found, nullptr) << '"' << c.text << '"';
      EXPECT_EQ(found->country, c.expected) << '"' << c.text << '"';
      EXPECT_EQ(found->store, c.store) << '"' << c.text << '"';
    }
  }
}

// Every locale row must be reachable through find_store_locale with its own code, so the
// normalising never misses a listed code.
TEST(Markets, EveryLocaleLeadsToAMarketOfItsStore) {
  for (Store store : kStores) {
    for (const StoreLocale& row : store_locales(store)) {
      EXPECT_NE(find_store_locale(store, row.locale), nullptr) << row.locale;
    }
  }
}

// Figures are checked to within 0.01. The same country scores differently per store, as de does
// with 8.26 and 8.82.
TEST(Markets, PotentialIsRelativeToTheUnitedStates) {
  struct Case {
    Store store;
    std::string_view country;
    double potential;
  };
  const std::vector<Case> cases = {
      {Store::Apple, "us", 10},    {Store::Google, "us", 10},   {Store::Apple, "gb", 8.12},
      {Store::Apple, "de", 8.26},  {Store::Apple, "jp", 8.35},  {Store::Apple, "cn", 6.76},
      {Store::Apple, "ru", 4.35},  {Store::Apple, "in", 4.00},  {Store::Apple, "ng", 2.54},
      {Store::Google, "de", 8.82}, {Store::Google, "in", 6.24}, {Store::Google, "ng", 4.64},
  };
  for (const Case& c : cases) {
    const MarketInfo* market = find_market(c.store, c.country);
    ASSERT_NE(market, nullptr) << c.country;
    EXPECT_NEAR(market_potential(*market), c.potential, 0.01)
        << to_text(c.store) << " " << c.country;
  }
}

// Zero access or zero GDP on either side gives 0, including a reference with no GDP, which yields
// 0 rather than the result of a division by zero.
TEST(Markets, PotentialIsZeroWithoutAccessOrSpendingAndCappedAtTen) {
  const MarketInfo& us = *find_market(Store::Apple, "us");
  MarketInfo no_access = us;
  no_access.access_pct = 0;
  EXPECT_EQ(market_potential(no_access, us), 0);
  MarketInfo no_gdp = us;
  no_gdp.gdp_ppp_per_capita = 0;
  EXPECT_EQ(market_potential(no_gdp, us), 0);
  EXPECT_EQ(market_potential(us, no_gdp), 0);  // a reference without weight
  MarketInfo richer = us;
  richer.gdp_ppp_per_capita *= 10;
  // Tenfold GDP would score above the us row, and the cap holds the score at exactly 10.
  EXPECT_EQ(market_potential(richer, us), 10);
  MarketInfo tenth = us;
  tenth.access_pct = 0.1;  // a tenth of the weight costs 3 points
  EXPECT_NEAR(market_potential(tenth, us), 7, 1e-9);
}

}  // namespace
}  // namespace quor_core
