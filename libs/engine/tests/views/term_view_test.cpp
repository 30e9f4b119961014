/*
 * Drives get_term against a seeded board: a project with markets us and de and a listing keyword
 * phrased "photo editor" and "fotoeditor", plus pages and densities added per test. It checks the
 * cell, the fifty results, the competitor rows and the checkedAt built from the newest page. It
 * also checks a keyword that has no page and each input error get_term returns.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/views/term.h"
#include "libs/engine/tests/api_decl_json.h"
#include "libs/engine/tests/board_seed.h"
#include "quor-core/app_summary.h"

namespace engine::views {
namespace {

using quor_core::KeywordSection;
using quor_core::Verdict;

class TermView : public testing::BoardSeed {
 protected:
  void SetUp() override {
    project_ = add_project("me", {"us", "de"});
    keyword_ = add_keyword(project_, "photo editor", KeywordSection::Listing,
                           {{"us", "photo editor"}, {"de", "fotoeditor"}});
  }
  // A keyword of 0 means the fixture's keyword; ids are passed as strings, the form the API
  // receives.
  std::expected<TermDetail, ApiError> term(std::string_view market, std::int64_t keyword = 0) {
    return get_term(*engine_, std::to_string(project_),
                    std::to_string(keyword ? keyword : keyword_), market);
  }
  std::int64_t project_ = 0;
  std::int64_t keyword_ = 0;
};

TEST_F(TermView, CellResultsAndCompetitorsOfTheNewestPage) {
  std::vector<quor_core::AppSummary> top;
  quor_core::AppSummary first;
  first.id = "a";
  first.name = "🙂 Photo Editor";
  first.subtitle = "Edit photos";
  top.push_back(first);
  std::vector<std::string> ids = {"a", "me"};
  // The cards run a, me, then Camera 2 to 119; result_ids skips i = 1 because that card is me,
  // already second, so the project ranks 2.
  for (int i = 1; i < 120; ++i) {
    quor_core::AppSummary app;
    app.id = i == 1 ? "me" : "app" + std::to_string(i);
    app.name = "Camera " + std::to_string(i);
    top.push_back(app);
    if (i > 1) ids.push_back(app.id);
  }
  add_page({.phrase = "photo editor",
            .day = day(-2),
            .result_ids = ids,
            .top = top,
            .volume = 30,
            .difficulty = 20,
            .checked_at = 1'699'800'000'999});

  // The market is trimmed and lower-cased, so " US " finds us.
  auto detail = term(" US ");
  ASSERT_TRUE(detail) << detail.error().message;
  EXPECT_EQ(detail->market.market->country, "us");
  EXPECT_EQ(detail->label, "photo editor");
  EXPECT_EQ(detail->cell.rank, 2u);
  EXPECT_EQ(detail->cell.verdict, Verdict::Winning);
  ASSERT_EQ(detail->top.size(), 50u);
  EXPECT_EQ(detail->top[49].position, 50u);
  EXPECT_TRUE(detail->top[1].is_mine);
  EXPECT_EQ(detail->top[0].relevance, 1.0f);
  // "🙂 " takes three UTF-16 units, putting Photo at 3–8 and Editor at 9–15; the subtitle range
  // 5–11 covers "photos".
  EXPECT_EQ(detail->top[0].matches,
            (std::vector<quor_core::MatchRange>{{quor_core::MatchField::Title, 3, 8},
                                                {quor_core::MatchField::Title, 9, 15},
                                                {quor_core::MatchField::Subtitle, 5, 11}}));
  ASSERT_EQ(detail->competitors.size(), 9u);
  EXPECT_EQ(detail->competitors[0].relation, CompetitorRelation::LosingTo);
  EXPECT_EQ(detail->competitors[0].score, 10 * 60);  // volume 30, doubled for the listing
  EXPECT_EQ(detail->competitors[1].relation, CompetitorRelation::AheadOf);
  // checked_at keeps its milliseconds; the JSON below renders it to whole seconds.
  EXPECT_EQ(detail->checked_at, quor_core::from_unix_millis(1'699'800'000'999));

  const nlohmann::json json = to_value(*detail);
  EXPECT_TRUE(api::matches_declaration("TermDetail", json));
  EXPECT_EQ(json["projectId"], std::to_string(project_));
  EXPECT_EQ(json["checkedAt"], "2023-11-12T14:40:00Z");
  EXPECT_EQ(json["top"][0]["matches"][0]["start"], 3);
}

TEST_F(TermView, NeverCheckedHiddenAndCalibratedFromThePagesDay) {
  // A hidden idea keyword with only a de phrase and no page can still be opened: it is Unchecked,
  // with empty lists and no checkedAt.
  const auto hidden = add_keyword(project_, "timer", KeywordSection::Idea, {{"de", "timer"}}, true);
  auto unchecked = term("de", hidden);
  ASSERT_TRUE(unchecked) << unchecked.error().message;
  EXPECT_EQ(unchecked->cell.verdict, Verdict::Unchecked);
  EXPECT_TRUE(unchecked->top.empty());
  EXPECT_TRUE(unchecked->competitors.empty());
  EXPECT_FALSE(unchecked->checked_at);
  const nlohmann::json json = to_value(*unchecked);
  EXPECT_TRUE(api::matches_declaration("TermDetail", json));
  EXPECT_TRUE(json["checkedAt"].is_null());

  // A page older than the board's density look-back is still calibrated
  // here: the densities are read from the page's own day.
  add_page(
      {.phrase = "fotoeditor", .day = day(-500), .country = "de", .volume = 10, .difficulty = 10});
  // The density is stored for the page's own day, 500 days back.
  add_density("de", day(-500), 0.3);
  EXPECT_EQ(term("de")->cell.calibration, EstimateCalibration::Calibrated);
}

TEST_F(TermView, Failures) {
  const auto other = add_project("other", {"us"});
  const auto foreign = add_keyword(other, "foreign", KeywordSection::Idea, {{"us", "foreign"}});
  const auto plain = add_keyword(project_, "plain", KeywordSection::Idea, {{"us", "plain"}});
  struct Case {
    std::string project, keyword, market;
    ApiError error;
  };
  const std::string p = std::to_string(project_);
  const std::string k = std::to_string(keyword_);
  // "0" is refused as an invalid keyword id, and " ZZ " is normalised before it is reported as
  // unknown. A keyword of another project is not found. fr is a known code, but the keyword has no
  // fr phrase, so it is not found rather than unknown.
  const std::vector<Case> cases = {
      {"x", k, "us", ApiError::invalid_input("invalid project id \"x\"")},
      {p, "0", "us", ApiError::invalid_input("invalid keyword id \"0\"")},
      {"999", k, "us", ApiError(ErrorCode::NotFound, "project 999 not found")},
      {p, k, " ZZ ", ApiError::invalid_input("unknown market \"zz\"")},
      {p, std::to_string(foreign), "us",
       ApiError(ErrorCode::NotFound, "keyword " + std::to_string(foreign) + " not found")},
      {p, std::to_string(plain), "de",
       ApiError(ErrorCode::NotFound, "phrase for market de not found")},
      {p, k, "fr", ApiError(ErrorCode::NotFound, "phrase for market fr not found")},
  };
  for (const Case& c : cases) {
    auto result = get_term(*engine_, c.project, c.keyword, c.market);
    ASSERT_FALSE(result) << c.project << " " << c.keyword << " " << c.market;
    EXPECT_EQ(result.error(), c.error);
  }
}

}  // namespace
}  // namespace engine::views
