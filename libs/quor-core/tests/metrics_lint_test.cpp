/*
 * Checks the two listing lints, both of which are drained one issue at a time. LengthLint checks
 * each field against its store's limit or reports the field as unsupported. ListedWordLint finds
 * listed words in the chosen fields. Issues come out grouped by field, and within a field in list
 * order. App Store keyword length is counted in bytes, while the other limits shown count
 * characters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quor-core/metrics/lint.h"

namespace quor_core {
namespace {

// Pulls issues until the lint returns nullopt.
std::vector<LintIssue> length_issues(const Listing& listing, Store store) {
  std::vector<LintIssue> issues;
  LengthLint lint = LengthLint::for_store(listing, store);
  while (auto issue = lint.next_length_issue()) issues.push_back(*issue);
  return issues;
}

std::vector<LintIssue> word_issues(const Listing& listing, std::span<const ListingField> fields,
                                   std::span<const std::string_view> words) {
  std::vector<LintIssue> issues;
  ListedWordLint lint(listing, fields, words);
  while (auto issue = lint.next_listed_word_issue()) issues.push_back(*issue);
  return issues;
}

std::string repeat(std::string_view unit, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += unit;
  return text;
}

TEST(LengthLint, LimitsInCharactersAndAppStoreKeywordsInBytes) {
  Listing listing;
  listing.title = repeat("é", 31);
  listing.subtitle = repeat("a", 30);   // exactly at the limit
  listing.keywords = repeat("写", 34);  // 102 bytes
  listing.promotional_text = "";
  // The 31 two-byte characters break the 30-character title limit. The 34 keyword characters break
  // the 100-byte limit because they take 102 bytes. The 30-character subtitle and the empty
  // promotional text raise nothing.
  EXPECT_EQ(length_issues(listing, Store::Apple),
            (std::vector<LintIssue>{TooLong{ListingField::Title, 30, 31},
                                    TooLong{ListingField::Keywords, 100, 102}}));

  Listing google;
  google.keywords = listing.keywords;
  google.subtitle = "Collage";
  google.short_description = repeat("b", 81);
  // Google Play has no subtitle or keyword field, so setting either one is reported. Its short
  // description limit is 80 characters.
  EXPECT_EQ(length_issues(google, Store::Google),
            (std::vector<LintIssue>{NotSupported{ListingField::Subtitle},
                                    NotSupported{ListingField::Keywords},
                                    TooLong{ListingField::ShortDescription, 80, 81}}));

  Listing apple;
  apple.short_description = "Short";
  EXPECT_EQ(length_issues(apple, Store::Apple),
            (std::vector<LintIssue>{NotSupported{ListingField::ShortDescription}}));
}

TEST(LengthLint, GooglePlayKeywordsCountedInCharactersWhenSupported) {
  Listing listing;
  listing.keywords = repeat("写", 34);
  const std::vector<ListingField> fields = {ListingField::Keywords};
  // With true, the same 34 characters are counted as characters rather than bytes, so they fit.
  LengthLint lint(listing, fields, fields, /*keywords_in_chars=*/true);
  EXPECT_EQ(lint.next_length_issue(), std::nullopt);
}

TEST(ListedWordLint, GroupedByFieldInListOrder) {
  Listing listing;
  listing.title = "Faces for Apple Watch";
  listing.subtitle = "Made for iPhone";
  listing.description = "iPhone";
  // Matching ignores case. The title yields both "apple" and "apple watch", but the description's
  // iPhone is ignored because the description is not among the App Store brand fields.
  EXPECT_EQ(word_issues(listing, brand_term_fields(Store::Apple), brand_terms(Store::Apple)),
            (std::vector<LintIssue>{ListedWord{ListingField::Title, "apple"},
                                    ListedWord{ListingField::Title, "apple watch"},
                                    ListedWord{ListingField::Subtitle, "iphone"}}));
}

TEST(ListedWordLint, PromotionalWordsInGooglePlayTitles) {
  Listing listing;
  listing.title = "Best Photo Editor #1";
  listing.description = "free";
  const std::vector<ListingField> titles = {ListingField::Title};
  EXPECT_EQ(word_issues(listing, titles, kPromotionalWords),
            (std::vector<LintIssue>{ListedWord{ListingField::Title, "best"}}));
  // The #1 sign is not reported as a listed word. It is looked up on its own through
  // kPromotionalSign.
  EXPECT_NE(listing.title->find(kPromotionalSign), std::string::npos);

  Listing description_only;
  description_only.description = "free";
  // Only the title is linted, so "free" in the description raises nothing.
  EXPECT_TRUE(word_issues(description_only, titles, kPromotionalWords).empty());
  EXPECT_EQ(brand_terms(Store::Apple).size(), 13u);
  EXPECT_EQ(brand_terms(Store::Google).size(), 8u);
}

}  // namespace
}  // namespace quor_core
