/*
 * Checks the estimate of what a check of a project's phrases would cost: how many country–phrase
 * pairs are selected, how many of them today's stored pages already answer, how many store
 * requests are still needed and how many seconds those take. Each test builds a project with
 * add_project and stores result pages with add_page under the fixture's clock. It then compares
 * the JSON form of get_check_estimate with expected(). App Store pairs are priced per request at
 * 1.2 s, and Google Play pairs at 2.35 s plus the card-detail fetches that feed cacheHitPct.
 */
#include "engine/views/check_estimate.h"

#include <gtest/gtest.h>

#include <map>

#include <nlohmann/json.hpp>

#include "engine/core/store_clients.h"
#include "libs/engine/tests/api_decl_json.h"
#include "libs/engine/tests/engine_fixture.h"
#include "quor-core/time.h"
#include "storage/repos/keywords.h"
#include "storage/repos/project_markets.h"
#include "storage/repos/projects.h"
#include "storage/repos/snapshots.h"
#include "storage/repos/terms.h"

namespace engine::views {
namespace {

namespace repos = storage::repos;
using Markets = std::optional<std::vector<std::string>>;

// Helpers write rows straight through the engine's database lock, so each estimate reads exactly
// the projects and pages a test stored.
class CheckEstimateTest : public testing::EngineTest {
 protected:
  // A project with a keyword for each phrase of `terms`.
  std::string add_project(quor_core::Store store, std::vector<std::string> markets,
                          std::vector<std::pair<std::string, std::string>> terms) {
    // Held for the whole helper, so the project, its markets, its keywords and its terms are all
    // written before any estimate reads them.
    auto lock = engine_->db().lock();
    auto project = repos::insert_project(
        **lock,
        repos::NewProject(store, repos::ProjectKind::Mine, "Sleep", "us").with_store_app_id("app"),
        clock_->now());
    EXPECT_TRUE(project);
    EXPECT_TRUE(repos::replace_project_markets(**lock, project->id, markets));
    // One keyword per phrase, with that phrase in each of its markets.
    std::map<std::string, std::int64_t> keywords;
    // A phrase repeated across countries shares one keyword, so {us sleep, gb sleep} gives one
    // keyword with two terms, while the estimate still counts each country–phrase pair.
    for (const auto& [country, phrase] : terms) {
      if (!keywords.contains(phrase)) {
        auto keyword = repos::insert_keyword(**lock, project->id, phrase, repos::KeywordSource::Ai,
                                             quor_core::KeywordSection::Listing, clock_->now());
        EXPECT_TRUE(keyword);
        keywords[phrase] = keyword->id;
      }
      EXPECT_TRUE(repos::upsert_term(**lock, keywords[phrase], country, phrase,
                                     repos::TermSource::Verbatim, clock_->now()));
    }
    // Returned as text because get_check_estimate takes the project id as a string and parses it
    // itself.
    return std::to_string(project->id);
  }

  // A page of today (or of `days_ago`) with cards "a", "b".
  void add_page(quor_core::Store store, std::string country, std::string phrase,
                std::optional<std::uint8_t> volume, int days_ago = 0) {
    // A stored result page; leaving volume empty models a page without metrics, which a Google
    // Play estimate still prices for its card details.
    repos::SerpSnapshot row;
    row.store = store;
    row.country = std::move(country);
    row.phrase = std::move(phrase);
    // Dated by the UTC day of the fixture clock, moved back by days_ago; only a page of today
    // counts as cached, as the first test's page from yesterday shows.
    row.day =
        std::chrono::sys_days(quor_core::utc_day(clock_->now())) - std::chrono::days(days_ago);
    row.result_ids = {"a", "b"};
    // Both ids go into result_ids and into the top cards, so every page has two cards, and a Play
    // page without metrics then needs two detail fetches.
    for (const char* id : {"a", "b"}) {
      quor_core::AppSummary card;
      card.store = store;
      card.id = id;
      card.name = id;
      row.top.push_back(card);
    }
    row.volume = volume;
    row.checked_at = clock_->now();
    // Locked only around the write, after the row is built.
    auto lock = engine_->db().lock();
    EXPECT_TRUE(repos::upsert_snapshot(**lock, row));
  }

  nlohmann::json estimate(const std::string& project, const Markets& markets, bool force) {
    auto estimate = get_check_estimate(*engine_, project, markets, force);
    // On failure the expectation prints the error message and the helper returns null JSON, so the
    // comparison fails instead of reading an error as a value.
    EXPECT_TRUE(estimate) << estimate.error().message;
    return estimate ? to_value(*estimate) : nlohmann::json();
  }
};

// Wraps a list as an engaged selection; codes({}) selects no market and gives all zeros, unlike
// std::nullopt, which covers every market of the project.
Markets codes(std::vector<std::string> list) {
  return list;
}

// cacheHitPct defaults to null, which App Store estimates and any estimate with no card details to
// fetch expect.
nlohmann::json expected(const std::string& project, int phrases, int cached, int requests, int eta,
                        nlohmann::json hit_pct = nullptr) {
  return {{"projectId", project}, {"phrases", phrases}, {"cached", cached},
          {"requests", requests}, {"etaSeconds", eta},  {"cacheHitPct", hit_pct}};
}

// Four pairs, of which only us/sleep has a page of today, so three pairs cost two requests each.
TEST_F(CheckEstimateTest, AppStorePairsCostTwoRequestsUnlessTodaysPageAnswersThem) {
  const auto apple = quor_core::Store::Apple;
  const std::string id = add_project(
      apple, {"us", "gb"}, {{"us", "sleep"}, {"gb", "sleep"}, {"us", "nap"}, {"gb", "nap"}});
  add_page(apple, "us", "sleep", 40);
  add_page(apple, "gb", "nap", 40, 1);  // yesterday's: no help today

  // 6 requests at 1.2 s are 7.2 s, rounded up.
  EXPECT_EQ(estimate(id, std::nullopt, false), expected(id, 4, 1, 6, 8));
  // Forcing ignores today's page: 8 requests at 1.2 s are 9.6 s, written as 10.
  EXPECT_EQ(estimate(id, std::nullopt, true), expected(id, 4, 0, 8, 10));
  // The code matches after blanks are trimmed and letter case is ignored; neither gb pair has a
  // page of today, giving 4 requests and 4.8 s, rounded up to 5.
  EXPECT_EQ(estimate(id, codes({" GB "}), false), expected(id, 2, 0, 4, 5));
  EXPECT_EQ(estimate(id, codes({}), false), expected(id, 0, 0, 0, 0));
  EXPECT_TRUE(api::matches_declaration("CheckEstimate", estimate(id, std::nullopt, false)));
}

TEST_F(CheckEstimateTest, NeverSearchedPlayPhrasesOfOneLanguageExpectTheCacheToHelpMore) {
  const auto google = quor_core::Store::Google;
  const std::string id = add_project(google, {"us", "gb"}, {{"us", "sleep"}, {"gb", "nap"}});
  // The two phrases need 11 and 9 requests, 20 in all at 47 s, and 22 of the 40 details counted as
  // cached give the 55 percent.
  engine_->store_clients().google.detail_counts().add(1, 1);  // half the details were cached

  // 1 + 20 × 0.5 and 1 + 20 × 0.4; 18 of 40 details fetched; 2.35 s a request.
  EXPECT_EQ(estimate(id, std::nullopt, false), expected(id, 2, 0, 20, 47, 55.0));
}

TEST_F(CheckEstimateTest, TodaysPlayPageWithoutMetricsStillNeedsItsCardDetails) {
  const auto google = quor_core::Store::Google;
  const std::string id = add_project(google, {"us", "gb"}, {{"us", "sleep"}, {"gb", "sleep"}});
  add_page(google, "us", "sleep", 40);
  // This page has no volume, so only the us pair counts as cached, and the gb pair costs one
  // request for each of its two cards.
  add_page(google, "gb", "sleep", std::nullopt);

  // Both cards of the gb page need details; the us page is done.
  EXPECT_EQ(estimate(id, std::nullopt, false), expected(id, 2, 1, 2, 5, 0.0));
  // Restricted to us, nothing is left to fetch, so requests and time are zero and the hit
  // percentage is null.
  EXPECT_EQ(estimate(id, codes({"us"}), false), expected(id, 1, 1, 0, 0));
}

TEST_F(CheckEstimateTest, FailsForAProjectThatIsNotThere) {
  // A numeric id that matches no project is reported as not found, while a non-numeric id is
  // reported as invalid.
  auto missing = get_check_estimate(*engine_, "42", std::nullopt, false);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "project 42 not found");
  auto bad = get_check_estimate(*engine_, "x", std::nullopt, false);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message, "invalid project id \"x\"");
}

}  // namespace
}  // namespace engine::views
