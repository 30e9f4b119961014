/*
 * Tests for the whole board read from seeded storage through get_board and load_board, using the
 * BoardSeed fixture's projects, keywords, pages, densities and popularity. The first test checks
 * sections, per-country cells and previous ranks. It also covers row summaries, which market's
 * verdict a row takes, markets, competitors and the effect of the settings' driver. The others
 * cover an empty project, bad project ids, and that board_json_text writes exactly the bytes of
 * the nlohmann tree from tree_of.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/views/board.h"
#include "engine/views/board_json.h"
#include "libs/engine/tests/api_decl_json.h"
#include "libs/engine/tests/board_seed.h"
#include "libs/engine/tests/board_tree_writer.h"

namespace engine::views {
namespace {

using quor_core::KeywordSection;
using quor_core::Verdict;

class BoardView : public testing::BoardSeed {
 protected:
  // On an error the expectation fails and an empty Board is returned, so the test goes on and
  // reports its other checks. The id is passed as text, as get_board receives it.
  Board board(std::int64_t project) {
    auto result = get_board(*engine_, std::to_string(project));
    EXPECT_TRUE(result) << result.error().message;
    return result ? *std::move(result) : Board{};
  }
};

// Sections are looked up by the SectionId's value, so they must be stored in enum order; at()
// throws instead of reading past the end.
const BoardRow& row(const Board& board, SectionId section, std::size_t i) {
  return board.sections.at(static_cast<std::size_t>(section)).rows.at(i);
}

TEST_F(BoardView, SectionsCellsAndSummariesFromStoredPages) {
  // "xx" is not a known market, so it gets cells and competitors but no market row.
  const auto p = add_project("me", {"us", "de", "xx"});
  const auto sleep = add_keyword(p, "sleep", KeywordSection::Listing,
                                 {{"us", "sleep"}, {"de", "schlaf"}, {"xx", "sleep"}});
  const auto empty = add_keyword(p, "empty", KeywordSection::Listing, {});
  // The trailing true puts "noise" in the hidden section though it is an idea.
  const auto noise = add_keyword(p, "noise", KeywordSection::Idea, {{"us", "noise"}}, true);
  const auto timer = add_keyword(p, "timer", KeywordSection::Idea, {{"de", "timer"}});

  // us "sleep": the latest page on or before today is today's, the previous
  // one the newest at least six days older; the page dated tomorrow is not
  // the cell's but counts for the reviews and the competitors.
  const std::vector<std::string> filler = {"f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9"};
  // Rank-1 fillers, then "me", so "me" lands at the given rank; filler holds nine, enough for rank
  // 10.
  auto ranked_at = [&](int rank) {
    std::vector<std::string> list(filler.begin(), filler.begin() + (rank - 1));
    list.push_back("me");
    return list;
  };
  add_page({.phrase = "sleep", .day = day(-10), .result_ids = ranked_at(5)});
  add_page({.phrase = "sleep", .day = day(-5), .result_ids = ranked_at(4)});
  add_page({.phrase = "sleep",
            .day = day(0),
            .result_ids = ranked_at(10),
            .volume = 60,
            .difficulty = 41});
  add_page({.phrase = "sleep",
            .day = day(1),
            .result_ids = {"rival", "me"},
            .top = cards({{"rival", 5}, {"me", 1}, {"other", 9}})});
  add_page({.phrase = "schlaf",
            .day = day(-3),
            .result_ids = ranked_at(9),
            .country = "de",
            .top = cards({{"x", 3}}),
            .volume = 31,
            .difficulty = 20});
  add_page({.phrase = "noise",
            .day = day(0),
            .result_ids = {"rival"},
            .top = cards({{"rival", 5}}),
            .volume = 5,
            .difficulty = 10});
  add_page({.phrase = "timer",
            .day = day(0),
            .result_ids = ranked_at(2),
            .country = "de",
            .volume = 50,
            .difficulty = 30});
  // Dated the same day as the "schlaf" page, which makes the "de" cell Calibrated.
  add_density("de", day(-3), 0.5);
  add_popularity("us", "sleep", quor_core::PopularitySource::AppleAds, 70);
  set_last_checked(p, 1'700'000'000'500);

  const Board b = board(p);
  ASSERT_EQ(b.sections.size(), 3u);
  EXPECT_EQ(b.sections[0].id, SectionId::Listing);
  ASSERT_EQ(b.sections[0].rows.size(), 2u);
  ASSERT_EQ(b.sections[1].rows.size(), 1u);
  ASSERT_EQ(b.sections[2].rows.size(), 1u);

  const BoardRow& s = row(b, SectionId::Listing, 0);
  EXPECT_EQ(s.keyword_id, sleep);
  ASSERT_EQ(s.cells.size(), 3u);
  EXPECT_EQ(s.cells.begin()->first, "de");  // by country text
  const Cell& us = s.cells.at("us");
  EXPECT_EQ(us.rank, 10u);
  // The day -5 page is only five days older, so the previous rank comes from day -10.
  EXPECT_EQ(us.prev_rank, 5u);
  EXPECT_EQ(us.history.size(), 3u);  // tomorrow's page is outside the window
  // Rank 10 is past winning (3) but within climb, and volume 60 is not low.
  EXPECT_EQ(us.verdict, Verdict::Climb);
  EXPECT_EQ(us.calibration, EstimateCalibration::Native);
  ASSERT_TRUE(us.popularity);
  EXPECT_EQ(us.popularity->score, 70);
  EXPECT_EQ(s.cells.at("de").calibration, EstimateCalibration::Calibrated);
  EXPECT_EQ(s.cells.at("xx").verdict, Verdict::Unchecked);
  EXPECT_EQ(s.cells.at("xx").calibration, EstimateCalibration::Unchecked);
  const RowSummary& sum = s.summary;
  EXPECT_EQ(sum.top10, 2u);  // 9 and 10
  EXPECT_EQ(sum.ranked, 2u);
  EXPECT_EQ(sum.markets, 3u);
  EXPECT_EQ(sum.best_rank, 9u);
  // (60 + 31) / 2; the JSON writes it as 46.
  EXPECT_EQ(sum.avg_volume, 45.5);
  EXPECT_EQ(sum.avg_popularity, 70);
  // With four values, the upper middle one is taken.
  EXPECT_EQ(sum.reviews_median, 5u);       // 1, 3, 5, 9
  EXPECT_EQ(sum.verdict, Verdict::Climb);  // the main market's

  const BoardRow& e = row(b, SectionId::Listing, 1);
  EXPECT_EQ(e.keyword_id, empty);
  EXPECT_TRUE(e.cells.empty());
  RowSummary nothing;
  nothing.added_at = e.summary.added_at;
  // Apart from added_at, a row with no cells keeps every default.
  EXPECT_EQ(e.summary, nothing);

  // Hidden, but judged as an idea: low demand drops it.
  const BoardRow& n = row(b, SectionId::Hidden, 0);
  EXPECT_EQ(n.keyword_id, noise);
  EXPECT_EQ(n.summary.verdict, Verdict::Drop);
  // No cell in the main market: the first market's verdict.
  const BoardRow& t = row(b, SectionId::Idea, 0);
  EXPECT_EQ(t.keyword_id, timer);
  // "timer" has only a "de" cell: rank 2 wins, and volume 50 is not low.
  EXPECT_EQ(t.summary.verdict, Verdict::Winning);

  // The unknown market has cells and competitors but no market row.
  ASSERT_EQ(b.markets.size(), 2u);
  EXPECT_EQ(b.markets[1].market->country, "de");
  EXPECT_EQ(b.competitors_by_market.size(), 3u);
  ASSERT_EQ(b.competitors.size(), 2u);  // losing_to and top
  EXPECT_EQ(b.competitors[0].app.id, "rival");
  // Both the tomorrow page's "sleep" results and "noise" rank "rival" above "me", so it loses to
  // "rival" in two phrases. The board's own list is the main market's.
  EXPECT_EQ(b.competitors, b.competitors_by_market.at("us"));

  // The settings' driver reaches every cell: popularity where there is some.
  const auto by_popularity = load_board(*engine_, p, MetricDriver::Popularity);
  ASSERT_TRUE(by_popularity);
  const CellsByCountry& cells = by_popularity->sections[0].rows[0].cells;
  EXPECT_EQ(cells.at("us").demand_source, MetricDriver::Popularity);
  // "de" has no popularity row, so its cell falls back to the estimate.
  EXPECT_EQ(cells.at("de").demand_source, MetricDriver::Estimate);

  const std::string text = board_json_text(b);
  EXPECT_EQ(text, testing::tree_of(b).dump());
  const nlohmann::json json = nlohmann::json::parse(text);
  EXPECT_TRUE(api::matches_declaration("Board", json));
  EXPECT_TRUE(api::matches_declaration("BoardSection", json["sections"][0]));
  EXPECT_TRUE(api::matches_declaration("BoardRow", json["sections"][0]["rows"][0]));
  EXPECT_TRUE(api::matches_declaration("RowSummary", json["sections"][0]["rows"][1]["summary"]));
  // 1'700'000'000'500 ms; the milliseconds are dropped from the text.
  EXPECT_EQ(json["checkedAt"], "2023-11-14T22:13:20Z");
  EXPECT_EQ(json["sections"][2]["id"], "hidden");
  EXPECT_EQ(json["sections"][0]["rows"][0]["keywordId"], std::to_string(sleep));
  EXPECT_EQ(json["sections"][0]["rows"][0]["summary"]["avgVolume"], 46);
  EXPECT_EQ(json["sections"][0]["rows"][0]["summary"]["addedAt"], "2023-11-14T22:13:20Z");
  EXPECT_TRUE(json["sections"][0]["rows"][1]["summary"]["bestRank"].is_null());
  EXPECT_EQ(json["competitorsByMarket"]["xx"], nlohmann::json::array());
}

TEST_F(BoardView, EmptyProjectAndArguments) {
  // A project without an app and with two markets; each market still gets a competitor entry.
  const auto p = add_project(std::nullopt, {"us", "de"});
  const Board b = board(p);
  for (const BoardSection& section : b.sections) EXPECT_TRUE(section.rows.empty());
  EXPECT_TRUE(b.competitors.empty());
  EXPECT_EQ(b.competitors_by_market.size(), 2u);
  EXPECT_FALSE(b.checked_at);
  const std::string text = board_json_text(b);
  EXPECT_EQ(text, testing::tree_of(b).dump());
  const nlohmann::json json = nlohmann::json::parse(text);
  EXPECT_TRUE(api::matches_declaration("Board", json));
  EXPECT_TRUE(json["checkedAt"].is_null());

  // Text that is not a number is invalid input, while a number with no project is NotFound.
  EXPECT_EQ(get_board(*engine_, "x").error(), ApiError::invalid_input("invalid project id \"x\""));
  EXPECT_EQ(get_board(*engine_, "99").error(),
            ApiError(ErrorCode::NotFound, "project 99 not found"));
}

// The text writer against the value tree it replaced, on the values whose
// form is fixed: escapes, rounding, absent values, empty maps and lists.
TEST(BoardText, HasTheBytesOfTheValueTree) {
  // The values force every special form. The name has quotes and a newline; the phrase has a tab,
  // a non-ASCII letter and a control byte; the label has a backslash. NaN appears in a summary and
  // a score, the largest 64-bit count as the reviews median, a raw of -0.4, and an empty section
  // next to a default row.
  Board b;
  b.project.id = "7";
  b.project.name = "Sleep \"Pro\"\n";
  b.markets.push_back(with_potential(*quor_core::find_market(quor_core::Store::Apple, "us")));
  Cell plain;
  plain.phrase = "white\tnoise \u00e9\x01";
  Cell full = plain;
  full.rank = 3;
  full.prev_rank = 12;
  full.history = {{storage::parse_day_column("2024-05-30").value(), 4, 50, 20},
                  {storage::parse_day_column("2024-05-31").value(), std::nullopt, 0, 100}};
  full.estimate = {100, 0};
  full.popularity = CellPopularity{88, 1234.5, quor_core::PopularitySource::GoogleAdsPlanner};
  full.verdict = Verdict::Climb;
  full.checked = full.overridden = true;
  full.opportunity = 0;
  full.demand_source = MetricDriver::Popularity;
  full.calibration = EstimateCalibration::Calibrated;
  Cell negative = full;
  negative.popularity->raw = -0.4;
  BoardRow row{42,
               "label \\ \"q\"",
               storage::repos::KeywordSource::Import,
               {{"de", full}, {"us", plain}, {"gb", negative}},
               {}};
  row.summary.avg_volume = 33.5;
  row.summary.avg_difficulty = std::nan("");
  row.summary.best_rank = 1;
  row.summary.reviews_median = 18'446'744'073'709'551'615u;
  b.sections = {{SectionId::Listing, {row, BoardRow{}}}, {SectionId::Idea, {}}};
  CompetitorRow rival;
  rival.app.id = "rival";
  rival.app.name = "Rival";
  rival.avg_rank = 3.25;
  rival.score = std::nan("");
  b.competitors = {rival};
  b.competitors_by_market = {{"us", {rival}}, {"de", {}}};
  // Each board is written both without and with checked_at, so both the null and the timestamp
  // form are compared.
  for (const bool checked : {false, true}) {
    if (checked) b.checked_at = quor_core::from_unix_millis(1'700'000'000'000);
    EXPECT_EQ(board_json_text(b), testing::tree_of(b).dump());
  }
  EXPECT_EQ(board_json_text(Board{}), testing::tree_of(Board{}).dump());
}

}  // namespace
}  // namespace engine::views
