/*
 * Checks that each vocab value's text converts back to that value while other casing or spacing is
 * rejected, that each store lists its fields in listing order, and that country codes normalise to
 * two lower-case ASCII letters.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quor-core/vocab.h"

namespace quor_core {
namespace {

TEST(Vocab, TextFormsRoundTripAndRejectOtherCasing) {
  for (Store s : kStores) EXPECT_EQ(store_from_text(to_text(s)), s);
  for (ListingField f : kListingFields) EXPECT_EQ(listing_field_from_text(to_text(f)), f);
  for (PopularitySource p : kPopularitySources)
    EXPECT_EQ(popularity_source_from_text(to_text(p)), p);
  EXPECT_EQ(verdict_from_text("opportunity"), Verdict::Opportunity);
  EXPECT_FALSE(store_from_text("Apple"));
  EXPECT_FALSE(store_from_text("ios"));
  EXPECT_FALSE(listing_field_from_text(" title"));
}

TEST(Vocab, StoreListingFieldsInListingOrder) {
  // Apple lists five fields, ending with promotional text and then description. Google lists
  // three, with the short description second.
  const auto apple = store_listing_fields(Store::Apple);
  ASSERT_EQ(apple.size(), 5u);
  EXPECT_EQ(apple[3], ListingField::PromotionalText);
  EXPECT_EQ(apple[4], ListingField::Description);
  const auto google = store_listing_fields(Store::Google);
  ASSERT_EQ(google.size(), 3u);
  EXPECT_EQ(google[1], ListingField::ShortDescription);
}

// After trimming, the code must be exactly two ASCII letters. "ü" is one letter in two bytes and
// fails, and "és" fails because of its non-ASCII letter.
TEST(Vocab, CountryCodesAreTrimmedLowerCasedAndTwoAsciiLetters) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"us", "us"},
      {" US\t", "us"},
      {"\u00A0De\u3000", "de"},  // Unicode white space
      {"usa", std::nullopt},
      {" u ", std::nullopt},
      {"u1", std::nullopt},
      {"", std::nullopt},
      {"\u00E9s", std::nullopt},
      {"\u00fc", std::nullopt},  // two bytes, one letter
  };
  for (const auto& [text, code] : cases) EXPECT_EQ(normalize_country_code(text), code) << text;
}

}  // namespace
}  // namespace quor_core
