/*
 * Checks three steps that turn Apple Ads search-term rows into popularity scores. The first picks
 * the span of complete Sunday-to-Saturday weeks before a day. The second converts one row's value
 * to a 0 to 100 score. The third chooses one row per requested phrase. The cases pin the dates,
 * rounding, clamping and tie rules the library must keep.
 */
#include <gtest/gtest.h>

#include <vector>

#include "popularity/apple_ads/row_scores.h"
#include "popularity/apple_ads/week_range.h"
#include "quor-core/time.h"

namespace popularity::apple_ads {
namespace {

using std::chrono::May;
using std::chrono::year;

// Builds a day in May 2024, in which the 15th is a Wednesday, the 18th a Saturday and the 19th a
// Sunday.
std::chrono::sys_days may_2024(unsigned day) {
  return year(2024) / May / day;
}

TEST(AppleAdsWeekRange, EndsWithTheLatestSaturdayBeforeToday) {
  const struct {
    std::chrono::sys_days today;
    std::uint32_t weeks;
    std::string_view first;
    std::string_view last;
  } kCases[] = {
      {may_2024(15), 4, "2024-04-14", "2024-05-11"},  // Wednesday
      {may_2024(18), 4, "2024-04-14", "2024-05-11"},  // Saturday: not yet complete
      {may_2024(19), 4, "2024-04-21", "2024-05-18"},  // Sunday
      {may_2024(20), 4, "2024-04-21", "2024-05-18"},  // Monday
      {may_2024(20), 0, "2024-05-12", "2024-05-18"},  // no weeks counts as one
  };
  // A week ending on today is not yet complete. From Wednesday the 15th, four weeks end Saturday
  // the 11th and start 27 days earlier on Sunday April 14. From Sunday the 19th, everything moves
  // one week later. Zero weeks is widened to one, giving the 12th to the 18th.
  for (const auto& c : kCases) {
    const WeekRange range = complete_weeks_before(c.today, c.weeks);
    EXPECT_EQ(quor_core::day_text(range.first), c.first) << quor_core::day_text(c.today);
    EXPECT_EQ(quor_core::day_text(range.last), c.last) << quor_core::day_text(c.today);
  }
}

TEST(AppleAdsRowScore, PrefersTheFineScaleAndRoundsHalvesAwayFromZero) {
  const struct {
    std::optional<double> fine;
    std::optional<double> coarse;
    std::optional<RowScore> expected;
  } kCases[] = {
      {57.5, std::nullopt, RowScore{58, 57.5}},
      {0.4, 2, RowScore{0, 0.4}},
      {140, std::nullopt, RowScore{100, 140}},
      {-3, std::nullopt, RowScore{0, -3}},
      {std::nullopt, 3, RowScore{60, 3}},
      {std::nullopt, 1e308, RowScore{0, 1e308}},  // 20 times it is no longer finite
      {std::nullopt, std::nullopt, std::nullopt},
  };
  // The fine value wins whenever present, even beside a coarse one, so 0.4 with 2 gives 0. It is
  // rounded half away from zero (57.5 to 58) and clamped (140 to 100, -3 to 0). A coarse value
  // alone is multiplied by 20 (3 to 60), and 1e308 times 20 overflows to infinity and scores 0. No
  // input gives no score.
  for (const auto& c : kCases) {
    SearchTermRow row{.search_term = "x", .country_or_region = "US"};
    row.popularity_1to100 = c.fine;
    row.popularity_1to5 = c.coarse;
    const std::optional<RowScore> got = score_of_row(row);
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (got) {
      EXPECT_EQ(got->score, c.expected->score);
      EXPECT_EQ(got->raw, c.expected->raw);
    }
  }
}

SearchTermRow week_row(std::string term, std::optional<std::string> week, double popularity) {
  return {.search_term = std::move(term),
          .country_or_region = "US",
          .week = std::move(week),
          .popularity_1to100 = popularity};
}

TEST(AppleAdsRowScores, TakeTheLatestWeekThenTheHigherScoreThenTheFirstRow) {
  const std::vector<std::string> phrases = {"Photo Editor", "camera", "notes", "maps"};
  std::vector<SearchTermRow> rows = {
      week_row("photo   EDITOR", "2024-05-05", 40),
      week_row("Photo Editor", "2024-05-12", 30),  // a later week wins over a higher score
      week_row("camera", "2024-05-12", 30),
      week_row("camera", "2024-05-12", 45),  // same week: the higher score
      week_row("notes", "2024-05-12", 30),
      week_row("notes", "2024-05-12", 30),    // a tie keeps the first row
      week_row("weather", "2024-05-12", 90),  // not requested
      week_row("maps", "2024-05-12", 0),
  };
  // Notes has a fine 30 beside a coarse 5, so its first row scores 30. The second row's coarse 1.5
  // also gives 1.5 × 20 = 30, and the expected raw of 30 shows the tie keeps the first row.
  rows[4].popularity_1to5 = 5;
  rows[5].popularity_1to100 = std::nullopt;
  rows[5].popularity_1to5 = 1.5;             // the same score 30, another raw value
  rows[7].popularity_1to100 = std::nullopt;  // no value at all: maps stays without score

  const quor_core::Market market{quor_core::Store::Apple, "us"};
  const quor_core::TimePoint at = quor_core::from_unix_millis(1'715'000'000'000);
  const std::vector<PopularityScore> scores = scores_from_rows(phrases, rows, market, at);
  // Weather is not requested and maps has no value, so three scores come back, in the order that
  // phrases and rows share.
  ASSERT_EQ(scores.size(), 3u);
  EXPECT_EQ(scores[0].phrase, "Photo Editor");
  EXPECT_EQ(scores[0].score, 30);
  EXPECT_EQ(scores[1].phrase, "camera");
  EXPECT_EQ(scores[1].score, 45);
  EXPECT_EQ(scores[2].phrase, "notes");
  EXPECT_EQ(scores[2].raw, 30);
  EXPECT_EQ(scores[2].source, quor_core::PopularitySource::AppleAds);
  EXPECT_EQ(scores[2].market, market);
  EXPECT_EQ(scores[2].fetched_at, at);
}

}  // namespace
}  // namespace popularity::apple_ads
