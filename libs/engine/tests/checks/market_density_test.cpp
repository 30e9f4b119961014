/*
 * Tests update_market_density for App Store markets outside the US. It compares the rating counts
 * of apps on the market's pages with those of the same apps on US pages, and stores one
 * market_density row per market and day with the density and the number of shared apps. US pages
 * come first from those stored today, matching phrases ignoring case and counting the project's
 * reference phrases too. After that, the fetcher is asked for up to five missing phrases, and the
 * walk stops once a density is found, at throttling or at cancellation. Google Play, the US itself
 * and an empty page list give 1.0 without a row, and a density not found is stored as null and
 * returned as 1.0.
 */
#include "engine/checks/market_density.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "libs/engine/tests/engine_fixture.h"
#include "libs/engine/tests/store_fixture.h"
#include "quor-core/time.h"
#include "storage/repos/keywords.h"
#include "storage/repos/market_density.h"
#include "storage/repos/project_markets.h"
#include "storage/repos/projects.h"
#include "storage/repos/terms.h"

namespace engine::checks {
namespace {

using namespace std::chrono_literals;
using quor_core::AppSummary;
using quor_core::Store;
using storage::repos::MarketDensity;
using storage::repos::SerpSnapshot;
using storage::testing::field;
using storage::testing::LogCapture;

// Cards of the apps named, each with `ratings` ratings.
std::vector<AppSummary> cards(const std::vector<std::string>& ids, std::uint64_t ratings) {
  std::vector<AppSummary> out;
  // Every card is an App Store card given the same rating count.
  for (const std::string& id : ids) out.push_back(testing::app_card(Store::Apple, id, ratings));
  return out;
}

// A US page fetcher answering from a script by phrase; an unscripted phrase
// gets a page without cards.
class FakeUsPages {
 public:
  // A later answer for the same phrase replaces the earlier one.
  void answer(std::string phrase, std::expected<SerpSnapshot, ApiError> result) {
    script_.insert_or_assign(std::move(phrase), std::move(result));
  }
  void answer_cards(std::string phrase, std::vector<AppSummary> top) {
    SerpSnapshot page;
    page.top = std::move(top);
    answer(std::move(phrase), page);
  }

  UsPageFetcher fetcher() {
    // The lambda captures `this`, so this object must outlive the fetcher. Each phrase asked is
    // recorded in order, repeats included.
    return [this](std::string_view phrase) -> std::expected<SerpSnapshot, ApiError> {
      asked_.emplace_back(phrase);
      const auto it = script_.find(std::string(phrase));
      // An unscripted phrase gets a successful empty page, not an error.
      return it == script_.end() ? SerpSnapshot{} : it->second;
    };
  }
  const std::vector<std::string>& asked() const { return asked_; }

 private:
  std::map<std::string, std::expected<SerpSnapshot, ApiError>> script_;
  std::vector<std::string> asked_;
};

class MarketDensityTest : public testing::EngineTest {
 protected:
  storage::Day today() const { return quor_core::utc_day(clock_->now()); }

  // Stores a US page dated today, which the update reads instead of fetching. The assertion runs
  // inside a void helper, so a failure here does not stop the test.
  void store_us_page(const std::string& phrase, std::vector<AppSummary> top) {
    SerpSnapshot page;
    page.country = "us";
    page.phrase = phrase;
    page.day = today();
    page.top = std::move(top);
    auto lock = engine_->db().lock();
    ASSERT_TRUE(storage::repos::upsert_snapshot(**lock, page));
  }

  // Market pages of phrases "p1", "p2", ... with these cards.
  static DensityInputs inputs(const std::vector<std::vector<AppSummary>>& pages) {
    // The market pages are named by position, so the first one is "p1".
    DensityInputs in;
    in.country = "de";
    for (const auto& top : pages) {
      SerpSnapshot page;
      page.country = "de";
      page.phrase = "p" + std::to_string(in.market_pages.size() + 1);
      page.top = top;
      in.market_pages.push_back(std::move(page));
    }
    return in;
  }

  std::optional<MarketDensity> stored_row() {
    // A storage error fails the check and is treated as no row.
    auto lock = engine_->db().lock();
    auto row = storage::repos::get_market_density(**lock, Store::Apple, "de", today());
    EXPECT_TRUE(row);
    return row ? *row : std::nullopt;
  }

  double update(const DensityInputs& in) {
    // A failed update is reported and returns -1, which no successful density equals.
    auto density = update_market_density(*engine_, in, us_.fetcher());
    EXPECT_TRUE(density) << density.error().message;
    return density.value_or(-1);
  }

  FakeUsPages us_;
};

// Five apps with 50 ratings in the market against 100 in the US: 0.5.
const std::vector<std::string> kFive = {"a", "b", "c", "d", "e"};

TEST_F(MarketDensityTest, GooglePlayTheUsMarketAndNoPagesNeedNoDensity) {
  DensityInputs google = inputs({cards(kFive, 50)});
  google.store = Store::Google;
  DensityInputs us = inputs({cards(kFive, 50)});
  us.country = "us";
  // Each of the three inputs needs no density, so none of them fetches or stores anything.
  for (const DensityInputs& in : {google, us, inputs({})}) {
    EXPECT_EQ(update(in), 1.0);
  }
  EXPECT_TRUE(us_.asked().empty());
  auto lock = engine_->db().lock();
  EXPECT_EQ(storage::testing::query_int(**lock, "SELECT count(*) FROM market_density"), 0);
}

TEST_F(MarketDensityTest, TodaysStoredUsPagesAreEnoughWithoutAFetch) {
  store_us_page("P1", cards({"a", "b", "c"}, 100));  // phrases match ignoring case
  store_us_page("p2", cards({"d", "e"}, 100));
  // "a" on both market pages counts once among the shared apps.
  EXPECT_EQ(update(inputs({cards({"a", "b", "c"}, 50), cards({"d", "e", "a", "z"}, 50)})), 0.5);
  EXPECT_TRUE(us_.asked().empty());
  const auto row = stored_row();
  ASSERT_TRUE(row);
  EXPECT_EQ(row->density, 0.5);
  EXPECT_EQ(row->shared_apps, 5u);
  EXPECT_EQ(row->computed_at, clock_->now());
}

TEST_F(MarketDensityTest, TheReferencePhrasesUsPagesCountToo) {
  store_us_page("habit", cards(kFive, 100));
  DensityInputs in = inputs({cards(kFive, 50)});
  // "unstored" is neither stored nor fetched, because the stored "habit" page already gives the
  // density.
  in.us_reference_phrases = {"habit", "unstored"};
  EXPECT_EQ(update(in), 0.5);
  EXPECT_TRUE(us_.asked().empty());
}

TEST_F(MarketDensityTest, PagesStoredForEveryPhraseAreNotFetchedAgain) {
  store_us_page("p1", cards({"a", "b"}, 100));
  // Only 2 apps are shared, which is too few for a density, so null is stored and 1.0 returned. p1
  // has a stored page, so nothing is fetched.
  EXPECT_EQ(update(inputs({cards(kFive, 50)})), 1.0);
  EXPECT_TRUE(us_.asked().empty());
  EXPECT_EQ(stored_row()->density, std::nullopt);
  EXPECT_EQ(stored_row()->shared_apps, 2u);
}

TEST_F(MarketDensityTest, FetchesAtMostFiveMissingUsPages) {
  const auto six = inputs({cards({"a"}, 50), cards({"b"}, 50), cards({"c"}, 50), cards({"d"}, 50),
                           cards({"e"}, 50), cards({"f"}, 50)});
  EXPECT_EQ(update(six), 1.0);
  // All six pages are missing, yet only the first five are fetched. Their scripted-empty answers
  // share no apps.
  EXPECT_EQ(us_.asked(), (std::vector<std::string>{"p1", "p2", "p3", "p4", "p5"}));
  const auto row = stored_row();
  ASSERT_TRUE(row);
  EXPECT_EQ(row->density, std::nullopt);
  EXPECT_EQ(row->shared_apps, 0u);
}

TEST_F(MarketDensityTest, StopsFetchingOnceTheDensityIsFound) {
  us_.answer_cards("p1", cards({"a", "b", "c"}, 100));
  us_.answer_cards("p2", cards({"d", "e"}, 100));
  // p1 shares a, b and c at 50 against 100, and p2 shares d and e at 25 against 100. With five
  // shared apps the density is found as 0.5, so p3 is never asked for.
  EXPECT_EQ(update(inputs({cards({"a", "b", "c"}, 50), cards({"d", "e"}, 25), cards({"f"}, 50)})),
            0.5);
  EXPECT_EQ(us_.asked(), (std::vector<std::string>{"p1", "p2"}));
  EXPECT_EQ(stored_row()->density, 0.5);
}

TEST_F(MarketDensityTest, ThrottlingEndsTheWalkAndFailuresAreSkipped) {
  LogCapture log;
  us_.answer("p1", std::unexpected(ApiError(ErrorCode::StoreError, "HTTP 500 from x")));
  us_.answer_cards("p2", cards({"a", "b"}, 100));
  us_.answer("p3", std::unexpected(ApiError(ErrorCode::RateLimited, "busy")));
  const auto in = inputs({cards({"a"}, 50), cards({"b"}, 50), cards({"c"}, 50), cards({"d"}, 50)});
  // p1's store error is logged and skipped, and p2 adds a and b. p3's throttling ends the walk
  // without a warning, so p4 is never asked for, and the 2 shared apps leave the density null.
  EXPECT_EQ(update(in), 1.0);
  EXPECT_EQ(us_.asked(), (std::vector<std::string>{"p1", "p2", "p3"}));
  const auto skipped = log.with_message("US reference SERP failed");
  ASSERT_EQ(skipped.size(), 1u);
  EXPECT_EQ(skipped[0].target, "engine::workflows::density");
  EXPECT_EQ(field(skipped[0], "phrase"), "p1");
  EXPECT_EQ(field(skipped[0], "error"), "HTTP 500 from x");
  const auto row = stored_row();
  ASSERT_TRUE(row);
  EXPECT_EQ(row->density, std::nullopt);
  EXPECT_EQ(row->shared_apps, 2u);
}

TEST_F(MarketDensityTest, ACancelledFetchEndsTheUpdateWithoutARow) {
  us_.answer("p1", std::unexpected(ApiError(ErrorCode::Cancelled, "stopped")));
  // A Cancelled fetch is returned as the update's error, and no row is written.
  auto density = update_market_density(*engine_, inputs({cards(kFive, 50)}), us_.fetcher());
  ASSERT_FALSE(density);
  EXPECT_EQ(density.error(), ApiError(ErrorCode::Cancelled, "stopped"));
  EXPECT_EQ(stored_row(), std::nullopt);
}

TEST_F(MarketDensityTest, StoredPagesOnlyFetchesNothing) {
  DensityInputs in = inputs({cards(kFive, 50)});
  in.stored_pages_only = true;
  // With stored_pages_only set and no stored US page, nothing is fetched, and the null density is
  // still stored.
  EXPECT_EQ(update(in), 1.0);
  EXPECT_TRUE(us_.asked().empty());
  const auto row = stored_row();
  ASSERT_TRUE(row);
  EXPECT_EQ(row->density, std::nullopt);
}

TEST_F(MarketDensityTest, ASecondUpdateOfTheDayReplacesTheRow) {
  DensityInputs in = inputs({cards(kFive, 50)});
  in.stored_pages_only = true;
  EXPECT_EQ(update(in), 1.0);
  clock_->advance(1h);
  store_us_page("p1", cards(kFive, 200));
  // The US page now has 200 ratings against the market's 50, giving 0.25. The day's row is
  // replaced with a new computed_at, and there is still only one row.
  EXPECT_EQ(update(in), 0.25);
  const auto row = stored_row();
  ASSERT_TRUE(row);
  EXPECT_EQ(row->density, 0.25);
  EXPECT_EQ(row->shared_apps, 5u);
  EXPECT_EQ(row->computed_at, clock_->now());
  auto lock = engine_->db().lock();
  EXPECT_EQ(storage::testing::query_int(**lock, "SELECT count(*) FROM market_density"), 1);
}

TEST_F(MarketDensityTest, ReferencePhrasesAreTheVisibleUsPhrasesOfTheProject) {
  namespace repos = storage::repos;
  // The project gets "de" and "us" markets, a visible keyword "sleep" and a hidden keyword
  // "timer", each with terms.
  const auto [project, sleep] = add_project_with_keyword("1", "sleep");
  {
    auto lock = engine_->db().lock();
    storage::Connection& conn = **lock;
    const std::vector<std::string> markets = {"de", "us"};
    ASSERT_TRUE(repos::replace_project_markets(conn, project, markets));
    const auto hidden = repos::insert_keyword(conn, project, "timer", repos::KeywordSource::Manual,
                                              quor_core::KeywordSection::Listing, clock_->now());
    ASSERT_TRUE(hidden);
    ASSERT_TRUE(repos::set_keyword_hidden(conn, hidden->id, true, clock_->now()));
    for (auto [keyword, country, phrase] : {std::tuple{sleep, "us", "sleep tracker"},
                                            {sleep, "de", "schlaf"},
                                            {hidden->id, "us", "timer"}}) {
      ASSERT_TRUE(repos::upsert_term(conn, keyword, country, phrase, repos::TermSource::Manual,
                                     clock_->now()));
    }
  }
  // Only US terms of visible keywords count: "schlaf" is a "de" term and "timer" belongs to a
  // hidden keyword. An unknown project gives an empty list.
  EXPECT_EQ(list_us_reference_phrases(*engine_, project),
            (std::vector<std::string>{"sleep tracker"}));
  EXPECT_EQ(list_us_reference_phrases(*engine_, project + 1), std::vector<std::string>{});
}

}  // namespace
}  // namespace engine::checks
