/*
 * Tests for how a single board cell is built and serialized. The table-driven case test walks
 * verdict and opportunity across each threshold in tables(). The other tests cover which
 * popularity row a cell shows, what is copied from the input, how a store, country and day pick a
 * calibration, and the JSON shape checked against the API declarations. The score() and input()
 * helpers build PopularityScore rows and a CellInput for the phrase "sleep" in "us". Passing no
 * Page leaves the input without a current point, which these tests expect to read as unchecked.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/views/cell.h"
#include "engine/views/density_index.h"
#include "libs/engine/tests/api_decl_json.h"
#include "storage/day.h"

namespace engine::views {
namespace {

using quor_core::PopularitySource;
using quor_core::Store;
using quor_core::Verdict;
using storage::repos::PopularityScore;
using storage::repos::RankPoint;

// The day given to the RankPoints and density entries below. value() throws rather than running
// the tests on an unparsed day.
const storage::Day kDay = storage::parse_day_column("2024-05-31").value();

// Thresholds the cases are pinned against. An estimate volume below 10 is low demand and below 25
// modest (9 is low, 10 is not; 24 is modest, 25 is not). A popularity below 20 is low (19 drops an
// idea, 20 does not). Ranks up to 3 win and up to 20 climb. A difficulty up to 50 is beatable (50
// gives Opportunity, 51 Tough).
quor_core::ScoringTables tables() {
  quor_core::ScoringTables t;
  t.verdict = {.estimate_low_demand = 10,
               .estimate_modest_demand = 25,
               .popularity_low_demand = 20,
               .popularity_modest_demand = 35,
               .winning_max_rank = 3,
               .climb_max_rank = 20,
               .beatable_difficulty = 50};
  // The expected numbers fit demand × (1 − 0.5 × difficulty / 100) × headroom, rounded half up.
  // For example, rank 4, volume 50, difficulty 40 gives 50 × 0.8 × 0.5 = 20. Headroom is 0.1 at
  // rank 1 and 0.5 for ranks 2 to 10. Past 10, or unranked, it is 1, as in 9 × 0.85 × 1 = 7.65 →
  // 8. With a popularity driver, demand averages volume and popularity at weight 0.5.
  t.opportunity = {.popularity_weight = 0.5,
                   .demand_exponent = 1,
                   .difficulty_drag = 0.5,
                   .headroom_bands = {{1, 0.1}, {10, 0.5}},
                   .headroom_unranked = 1};
  t.generic_words = {"app"};
  return t;
}

// Each field can be dropped on its own, so a case can remove just the rank, volume or difficulty.
// A missing rank means the app is not on the page.
struct Page {
  std::optional<std::uint32_t> rank;
  std::optional<std::uint8_t> volume;
  std::optional<std::uint8_t> difficulty;
};

// Every row is for Apple, "us", "sleep". fetched_ms orders rows by age in the display test, and
// raw is the unrounded value the JSON test rounds.
PopularityScore score(PopularitySource source, std::uint8_t value, std::int64_t fetched_ms = 0,
                      double raw = 0) {
  return {
      {Store::Apple, "us"}, "sleep", source, value, raw, quor_core::from_unix_millis(fetched_ms)};
}

// Only current is set, and only when a page is given. Previous point, history and source stay
// default, so a later test sets them itself.
CellInput input(std::optional<Page> page, std::vector<PopularityScore> popularity = {}) {
  CellInput in;
  in.country = "us";
  in.phrase = "sleep";
  if (page) in.current = RankPoint{kDay, page->rank, page->volume, page->difficulty, {}};
  in.popularity = std::move(popularity);
  return in;
}

// Each case is named after the boundary it sits on. Unlisted fields default to a listing phrase,
// the estimate driver and an estimate demand source.
TEST(BuildCell, VerdictAndOpportunityAtTheThresholds) {
  struct Case {
    std::string name;
    std::optional<Page> page;
    bool listing = true;
    MetricDriver driver = MetricDriver::Estimate;
    std::vector<PopularityScore> popularity;
    Verdict verdict;
    std::optional<std::uint8_t> opportunity;
    MetricDriver demand_source = MetricDriver::Estimate;
  };
  // AppleAds is the Apple store's own source, so these rows are always the ones shown.
  const auto apple_ads = [](std::uint8_t v) { return score(PopularitySource::AppleAds, v); };
  // Rank, volume and difficulty are read from the current point. A missing volume or difficulty
  // makes the verdict Unknown with no opportunity, even when popularity is high. A popularity
  // score without a volume still yields a verdict, but no opportunity. The popularity driver with
  // no rows falls back to the estimate, and the estimate driver ignores popularity. Low demand
  // gives Replace on a listing and Drop on an idea, whatever the rank.
  const std::vector<Case> cases = {
      {"no page", std::nullopt, true, {}, {}, Verdict::Unchecked, std::nullopt},
      {"no difficulty", Page{1, 50, std::nullopt}, true, {}, {}, Verdict::Unknown, std::nullopt},
      {"no volume", Page{1, std::nullopt, 30}, true, {}, {}, Verdict::Unknown, std::nullopt},
      {"no difficulty, high popularity",
       Page{1, 50, std::nullopt},
       true,
       MetricDriver::Popularity,
       {apple_ads(90)},
       Verdict::Unknown,
       std::nullopt,
       MetricDriver::Popularity},
      {"low demand, listing", Page{std::nullopt, 9, 30}, true, {}, {}, Verdict::Replace, 8},
      {"low demand, idea", Page{std::nullopt, 9, 30}, false, {}, {}, Verdict::Drop, 8},
      {"low demand beats rank 1", Page{1, 5, 30}, true, {}, {}, Verdict::Replace, 0},
      // 10 × 0.85 × 0.1 = 0.85.
      {"demand at the low threshold", Page{1, 10, 30}, true, {}, {}, Verdict::Winning, 1},
      {"rank at winning", Page{3, 50, 40}, true, {}, {}, Verdict::Winning, 20},
      // 50 × 0.8 × 0.5.
      {"rank past winning", Page{4, 50, 40}, true, {}, {}, Verdict::Climb, 20},
      {"rank at climb", Page{20, 50, 40}, true, {}, {}, Verdict::Climb, 40},
      // Past the last band: 50 × 0.75 × 1 = 37.5, a half rounded up.
      {"rank past climb", Page{21, 50, 50}, true, {}, {}, Verdict::Opportunity, 38},
      {"modest demand", Page{std::nullopt, 24, 10}, true, {}, {}, Verdict::Consider, 23},
      // 25 × 0.75 = 18.75.
      {"difficulty at beatable",
       Page{std::nullopt, 25, 50},
       true,
       {},
       {},
       Verdict::Opportunity,
       19},
      {"difficulty past beatable", Page{std::nullopt, 25, 51}, true, {}, {}, Verdict::Tough, 19},
      // Popularity thresholds; demand (80 + 19) / 2 = 49.5, × 0.9 = 44.55.
      {"low popularity",
       Page{std::nullopt, 80, 20},
       false,
       MetricDriver::Popularity,
       {apple_ads(19)},
       Verdict::Drop,
       45,
       MetricDriver::Popularity},
      {"popularity at its low threshold",
       Page{std::nullopt, 80, 20},
       false,
       MetricDriver::Popularity,
       {apple_ads(20)},
       Verdict::Consider,
       45,
       MetricDriver::Popularity},
      {"popularity without a volume",
       Page{std::nullopt, std::nullopt, 40},
       false,
       MetricDriver::Popularity,
       {apple_ads(50)},
       Verdict::Opportunity,
       std::nullopt,
       MetricDriver::Popularity},
      {"popularity driver without rows",
       Page{std::nullopt, 24, 10},
       true,
       MetricDriver::Popularity,
       {},
       Verdict::Consider,
       23},
      {"estimate driver ignores popularity",
       Page{std::nullopt, 9, 30},
       false,
       {},
       {apple_ads(90)},
       Verdict::Drop,
       8},
  };
  // One table set for all cases, passed by pointer; a null pointer switches judging off, as the
  // next test shows.
  const quor_core::ScoringTables t = tables();
  for (const Case& c : cases) {
    const Cell cell = build_cell(Store::Apple, c.driver, c.listing, input(c.page, c.popularity),
                                 EstimateCalibration::Native, &t);
    EXPECT_EQ(cell.verdict, c.verdict) << c.name;
    EXPECT_EQ(cell.opportunity, c.opportunity) << c.name;
    EXPECT_EQ(cell.demand_source, c.demand_source) << c.name;
    // Being checked depends only on having a current point, never on the verdict.
    EXPECT_EQ(cell.checked, c.page.has_value()) << c.name;
  }
}

// With a null table pointer the verdict can only say whether a page exists: Unchecked without one,
// Unknown with one. Fields read straight from the page, such as rank, are still filled.
TEST(BuildCell, WithoutTablesOnlyCheckedOrNot) {
  const Cell unchecked =
      build_cell(Store::Apple, MetricDriver::Estimate, true, input(std::nullopt), {}, nullptr);
  EXPECT_EQ(unchecked.verdict, Verdict::Unchecked);
  const Cell checked =
      build_cell(Store::Apple, MetricDriver::Estimate, true, input(Page{1, 80, 10}), {}, nullptr);
  EXPECT_EQ(checked.verdict, Verdict::Unknown);
  EXPECT_EQ(checked.opportunity, std::nullopt);
  EXPECT_EQ(checked.rank, 1u);
}

// The store's own source wins even when older: AppleAds at 10 ms beats Imported at 20 ms.
// Otherwise the newest fetch wins, and on equal fetch times the row later in the input. For
// Google, GoogleAdsPlanner at 10 ms beats AppleAds at 50 ms.
TEST(BuildCell, ShowsTheStoresOwnPopularityFirstThenTheNewest) {
  struct Case {
    std::string name;
    Store store;
    std::vector<PopularityScore> rows;
    PopularitySource shown;
    std::uint8_t value;
  };
  const std::vector<Case> cases = {
      {"own source though older",
       Store::Apple,
       {score(PopularitySource::AppleAds, 1, 10), score(PopularitySource::Imported, 2, 20)},
       PopularitySource::AppleAds,
       1},
      {"newest of the others",
       Store::Apple,
       {score(PopularitySource::GoogleAdsPlanner, 3, 30), score(PopularitySource::Imported, 4, 20)},
       PopularitySource::GoogleAdsPlanner,
       3},
      {"same time: the later row",
       Store::Apple,
       {score(PopularitySource::GoogleAdsPlanner, 5, 30), score(PopularitySource::Imported, 6, 30)},
       PopularitySource::Imported,
       6},
      {"Google Play's own",
       Store::Google,
       {score(PopularitySource::AppleAds, 7, 50), score(PopularitySource::GoogleAdsPlanner, 8, 10)},
       PopularitySource::GoogleAdsPlanner,
       8},
  };
  for (const Case& c : cases) {
    const Cell cell =
        build_cell(c.store, MetricDriver::Estimate, true, input(std::nullopt, c.rows), {}, nullptr);
    ASSERT_TRUE(cell.popularity) << c.name;
    EXPECT_EQ(cell.popularity->source, c.shown) << c.name;
    EXPECT_EQ(cell.popularity->score, c.value) << c.name;
  }
}

// A Manual term source marks the cell overridden. prev_rank comes from the previous point. History
// points keep day, rank, volume and difficulty, dropping the RankPoint's last field. The estimate
// is the current volume and difficulty. The calibration argument is passed through as given.
TEST(BuildCell, CopiesRanksHistoryAndOverride) {
  CellInput in = input(Page{2, 40, 30});
  in.source = storage::repos::TermSource::Manual;
  in.previous = RankPoint{kDay, 7, 1, 1, {}};
  in.history = {RankPoint{kDay, std::nullopt, 3, 4, {}}};
  const Cell cell = build_cell(Store::Apple, MetricDriver::Estimate, true, in,
                               EstimateCalibration::Calibrated, nullptr);
  EXPECT_EQ(cell.prev_rank, 7u);
  EXPECT_TRUE(cell.overridden);
  EXPECT_EQ(cell.calibration, EstimateCalibration::Calibrated);
  EXPECT_EQ(cell.history, (std::vector<Point>{{kDay, std::nullopt, 3, 4}}));
  EXPECT_EQ(cell.estimate, (Estimate{40, 30}));
}

// No day gives Unchecked, and a Google index is Native. A country with no entry ("us") is Native.
// A density stored for that exact day is Calibrated. An entry for another day, or one stored
// without a value ("fr"), is Uncalibrated.
TEST(CellCalibration, NativeStoresAndDaysWithADensity) {
  DensityIndex apple(Store::Apple);
  apple.set("de", kDay, 0.4);
  apple.set("fr", kDay, std::nullopt);
  const DensityIndex google(Store::Google);
  // The day before kDay, so "de" has an entry but not for this day.
  const storage::Day other(std::chrono::sys_days(kDay) - std::chrono::days(1));
  EXPECT_EQ(cell_calibration(apple, "de", std::nullopt), EstimateCalibration::Unchecked);
  EXPECT_EQ(cell_calibration(google, "de", kDay), EstimateCalibration::Native);
  EXPECT_EQ(cell_calibration(apple, "us", kDay), EstimateCalibration::Native);
  EXPECT_EQ(cell_calibration(apple, "de", kDay), EstimateCalibration::Calibrated);
  EXPECT_EQ(cell_calibration(apple, "de", other), EstimateCalibration::Uncalibrated);
  EXPECT_EQ(cell_calibration(apple, "fr", kDay), EstimateCalibration::Uncalibrated);
}

// Popularity drives here, so demand is (40 + 61) / 2 = 50.5, not low, and rank 5 is past winning
// but within climb, giving "climb". A raw of 1234.5 is written as 1235. The second history point
// has every value absent and must still match the Point declaration.
TEST(CellJson, MatchesTheDeclarationsAndRoundsRaw) {
  CellInput in = input(Page{5, 40, 30}, {score(PopularitySource::AppleAds, 61, 0, 1234.5)});
  in.history = {RankPoint{kDay, 2, 40, 30, {}},
                RankPoint{kDay, std::nullopt, std::nullopt, std::nullopt, {}}};
  const quor_core::ScoringTables t = tables();
  const nlohmann::json json = to_value(build_cell(Store::Apple, MetricDriver::Popularity, true, in,
                                                  EstimateCalibration::Uncalibrated, &t));
  EXPECT_TRUE(api::matches_declaration("Cell", json));
  EXPECT_TRUE(api::matches_declaration("Point", json["history"][1]));
  EXPECT_TRUE(api::matches_declaration("Estimate", json["estimate"]));
  EXPECT_TRUE(api::matches_declaration("CellPopularity", json["popularity"]));
  EXPECT_TRUE(api::matches_declaration("EstimateCalibration", json["calibration"]));
  EXPECT_EQ(json["popularity"],
            nlohmann::json::parse(R"({"score": 61, "raw": 1235, "source": "apple_ads"})"));
  EXPECT_EQ(json["history"][0], nlohmann::json::parse(
                                    R"({"day": "2024-05-31", "rank": 2, "volume": 40,
                                        "difficulty": 30})"));
  EXPECT_EQ(json["verdict"], "climb");
  EXPECT_EQ(json["demandSource"], "popularity");
  EXPECT_EQ(json["calibration"], "uncalibrated");

  // With no page, the estimate object keeps both keys as null, while popularity and rank are null
  // as a whole.
  const nlohmann::json empty =
      to_value(build_cell(Store::Apple, MetricDriver::Estimate, true, input(std::nullopt),
                          EstimateCalibration::Unchecked, &t));
  EXPECT_TRUE(api::matches_declaration("Cell", empty));
  EXPECT_EQ(empty["estimate"], nlohmann::json::parse(R"({"volume": null, "difficulty": null})"));
  EXPECT_TRUE(empty["popularity"].is_null());
  EXPECT_TRUE(empty["rank"].is_null());
  EXPECT_EQ(empty["calibration"], "unchecked");
}

}  // namespace
}  // namespace engine::views
