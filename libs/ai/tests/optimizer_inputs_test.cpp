/*
 * Tests three helpers that prepare optimizer inputs: taking a brand from an app name, keeping a
 * listing only in the market's primary locale, and collecting up to N values stored under one key.
 */
#include "ai/tasks/optimizer_inputs.h"

#include <gtest/gtest.h>

namespace ai::tasks {
namespace {

// The colon is tried before the dash, so "Notes - Journal: Daily" splits at the colon. A dash
// needs spaces around it, a blank brand gives none, and own_app false gives none.
TEST(OptimizerInputs, BrandIsTheNameBeforeTheFirstSeparatorTried) {
  struct Case {
    std::string name;
    bool own_app;
    std::vector<std::string> brand;
  };
  const Case cases[] = {
      {"Acme: Notes - Journal", true, {"Acme"}},
      {"Notes - Journal: Daily", true, {"Notes - Journal"}},
      {"Acme \u2013 Notes", true, {"Acme"}},
      {" Acme | Notes", true, {"Acme"}},
      {"Acme-Notes", true, {}},
      {" : Notes", true, {}},
      {"Acme: Notes", false, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(brand_from_app_name(c.name, c.own_app), c.brand) << c.name;
  }
}

// With no listing locales nothing is kept. Once en-US is listed, "EN-us" matches it regardless of
// case.
TEST(OptimizerInputs, ListingIsKeptOnlyInThePrimaryLocale) {
  quor_core::MarketInfo market;
  market.search_language = "de";
  quor_core::Listing listing;
  listing.locale = "EN-us";
  EXPECT_EQ(keep_listing_in_primary_locale(listing, market), std::nullopt);
  market.listing_locales = {"en-US", "es-MX"};
  EXPECT_EQ(keep_listing_in_primary_locale(listing, market)->locale, "EN-us");
  EXPECT_EQ(keep_listing_in_primary_locale(std::nullopt, market), std::nullopt);
}

// The us values among the first 50 pairs are the odd numbers 1 to 49, which is 25 values, so index
// 24 is "49". The last five come from the more entries, ending at "more4". Keys match
// case-sensitively.
TEST(OptimizerInputs, ValuesForAKeyInOrderUpToN) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (int i = 0; i < 50; ++i) pairs.emplace_back(i % 2 == 0 ? "de" : "us", std::to_string(i));
  for (int i = 0; i < 50; ++i) pairs.emplace_back("us", "more" + std::to_string(i));
  const std::vector<std::string> values = take_values_for_key(pairs, "us", 30);
  ASSERT_EQ(values.size(), 30u);
  EXPECT_EQ(values.front(), "1");
  EXPECT_EQ(values[24], "49");
  EXPECT_EQ(values.back(), "more4");
  EXPECT_TRUE(take_values_for_key(pairs, "US", 30).empty());
}

}  // namespace
}  // namespace ai::tasks
