/*
 * Checks keyword_coverage, which scores each CoveragePhrase against a Listing by the store tier
 * whose fields hold all of the phrase's folded words, and sums those scores into a CoverageReport.
 * In the App Store cases the title and subtitle weigh 1.0 and the keyword field 0.5. In the Google
 * Play cases the title weighs 1.0, the short description 0.75 and the description 0.25. Each
 * PhraseCoverage names the field that completes the phrase, or nullopt when no tier holds it, and
 * only phrases with a field count toward the covered count and the mean difficulty.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "quor-core/metrics/coverage.h"

namespace quor_core {
namespace {

// Each phrase is its text and two numbers. Every expected score fits first × weight × (1 − second
// / 200), for example 60 × 1.0 × 0.8 = 48.
const std::vector<CoveragePhrase> kPhrases = {
    {"photo editor", 60, 40}, {"collage frame", 50, 20}, {"video", 80, 10}};

TEST(KeywordCoverage, AppStoreTiers) {
  Listing listing;
  listing.title = "Photo Editor";
  listing.subtitle = "Collage Maker";
  listing.keywords = "filter,frame";
  // Photo editor is in the title. Collage frame needs the keyword "frame", so it gets weight 0.5
  // and scores 50 × 0.5 × 0.9 = 22.5. Video appears nowhere.
  const CoverageReport report = keyword_coverage(Store::Apple, listing, kPhrases);
  const std::vector<PhraseCoverage> expected = {
      {"photo editor", 1.0, 48.0, ListingField::Title},
      {"collage frame", 0.5, 22.5, ListingField::Keywords},
      {"video", 0.0, 0.0, std::nullopt},
  };
  EXPECT_EQ(report.phrases, expected);
  // The total 70.5 is 48 + 22.5 + 0. The mean difficulty of 30 averages only the covered 40 and
  // 20, leaving out video's 10.
  EXPECT_DOUBLE_EQ(report.total, 70.5);
  EXPECT_EQ(report.covered, 2u);
  EXPECT_EQ(report.mean_difficulty, 30.0);
}

TEST(KeywordCoverage, GooglePlayTiers) {
  Listing listing;
  listing.title = "Photo Editor";
  // The plural "frames" matches the phrase word "frame", and "videos" matches "video".
  listing.short_description = "Collage and frames";
  listing.description = "Make videos";
  const CoverageReport report = keyword_coverage(Store::Google, listing, kPhrases);
  ASSERT_EQ(report.phrases.size(), 3u);
  EXPECT_EQ(report.phrases[0], (PhraseCoverage{"photo editor", 1.0, 48.0, ListingField::Title}));
  EXPECT_EQ(report.phrases[1],
            (PhraseCoverage{"collage frame", 0.75, 33.75, ListingField::ShortDescription}));
  // The description tier gives 80 × 0.25 × (1 − 10 / 200) = 19.
  EXPECT_EQ(report.phrases[2], (PhraseCoverage{"video", 0.25, 19.0, ListingField::Description}));
}

TEST(KeywordCoverage, AbsentFieldsAndPhrasesWithoutWords) {
  Listing listing;
  listing.title = "Photo Editor";
  listing.keywords = "collage";
  // A phrase made only of punctuation has no words to match, so it gets no field and does not
  // count as covered.
  const std::vector<CoveragePhrase> phrases = {{"editor", 10, 0}, {"!!!", 90, 0}};
  const CoverageReport report = keyword_coverage(Store::Apple, listing, phrases);
  EXPECT_EQ(report.phrases[0].field, ListingField::Title);  // tier 1 from the title alone
  EXPECT_EQ(report.phrases[1].field, std::nullopt);
  EXPECT_EQ(report.covered, 1u);

  // With no phrases, the total and the count are zero and there is no mean difficulty.
  const CoverageReport empty = keyword_coverage(Store::Apple, listing, {});
  EXPECT_EQ(empty.total, 0.0);
  EXPECT_EQ(empty.covered, 0u);
  EXPECT_EQ(empty.mean_difficulty, std::nullopt);
}

// The field named is the one the phrase is in, not the last of its tier: an
// explanation that says "Subtitle targets focus timer" for a phrase only in
// the name misleads.
TEST(KeywordCoverage, NamesTheFieldThePhraseIsIn) {
  struct Case {
    const char* name;
    Store store;
    Listing listing;
    const char* phrase;
    std::optional<ListingField> field;
    double weight;
  };
  // A null subtitle leaves the field unset, so one case has a listing with no subtitle at all.
  const auto apple = [](const char* title, const char* subtitle, const char* keywords) {
    Listing listing;
    listing.title = title;
    if (subtitle) listing.subtitle = subtitle;
    listing.keywords = keywords;
    return listing;
  };
  const auto google = [](const char* title, const char* short_description,
                         const char* description) {
    Listing listing;
    listing.title = title;
    listing.short_description = short_description;
    listing.description = description;
    return listing;
  };
  // When a phrase is split over fields, the later field that completes it is named: "deep focus"
  // gives Subtitle and "calm focus" gives Description. A Google Play phrase found in the title
  // alone keeps the title weight of 1.0.
  const Case cases[] = {
      {"wholly in the name", Store::Apple, apple("Focus Timer", "Deep work", "pomodoro"),
       "focus timer", ListingField::Title, 1.0},
      {"wholly in the subtitle", Store::Apple, apple("Focus Timer", "Deep work", "pomodoro"),
       "deep work", ListingField::Subtitle, 1.0},
      {"split over name and subtitle", Store::Apple, apple("Focus Timer", "Deep work", "pomodoro"),
       "deep focus", ListingField::Subtitle, 1.0},
      {"needs the keyword field", Store::Apple, apple("Focus Timer", "Deep work", "pomodoro"),
       "pomodoro timer", ListingField::Keywords, 0.5},
      {"name word found again later", Store::Apple, apple("Timer", "Focus timer", ""),
       "focus timer", ListingField::Subtitle, 1.0},
      {"absent subtitle", Store::Apple, apple("Focus", nullptr, "timer"), "focus timer",
       ListingField::Keywords, 0.5},
      {"Google Play short description", Store::Google, google("Focus", "Deep work timer", "calm"),
       "work timer", ListingField::ShortDescription, 0.75},
      {"Google Play title in the description tier", Store::Google,
       google("Focus", "Deep work", "calm timer"), "focus", ListingField::Title, 1.0},
      {"Google Play description", Store::Google, google("Focus", "Deep work", "calm timer"),
       "calm focus", ListingField::Description, 0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the field and the weight are checked, so the phrase's two numbers are arbitrary.
    const std::vector<CoveragePhrase> phrases = {{c.phrase, 10, 0}};
    const CoverageReport report = keyword_coverage(c.store, c.listing, phrases);
    EXPECT_EQ(report.phrases[0].field, c.field);
    EXPECT_EQ(report.phrases[0].weight, c.weight);
  }
}

TEST(KeywordCoverage, UnspacedTokensAreSubstrings) {
  Listing listing;
  listing.title = "写真加工アプリ";
  // Text without spaces is matched by substring, so both words are found inside the title in
  // either order.
  const std::vector<CoveragePhrase> phrases = {{"加工 写真", 50, 0}};
  EXPECT_EQ(keyword_coverage(Store::Google, listing, phrases).phrases[0].field,
            ListingField::Title);
}

}  // namespace
}  // namespace quor_core
