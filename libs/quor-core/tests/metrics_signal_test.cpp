/*
 * Checks the keyword signals built from store search results. estimate_keyword_metrics turns the
 * ranked apps for a phrase into a volume and a difficulty, and app_strength sizes one app from its
 * ratings or installs. median and sort_f64_small order values, and market_density compares a local
 * market with the US through the apps both share. The helpers build AppSummary cards and a
 * SerpView whose id list follows the order of the apps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "quor-core/metrics/density.h"
#include "quor-core/metrics/median.h"
#include "quor-core/metrics/signal.h"
#include "quor-core/metrics/strength.h"
#include "quor-core/text/generic_words.h"

namespace quor_core {
namespace {

AppSummary card(std::string id, std::string name, std::uint64_t ratings,
                std::optional<std::uint64_t> installs = std::nullopt, Store store = Store::Apple) {
  AppSummary app;
  app.store = store;
  app.id = std::move(id);
  app.name = std::move(name);
  app.rating_count = ratings;
  app.installs = installs;
  return app;
}

SerpEstimate estimate(const std::vector<AppSummary>& top, double density,
                      std::string_view phrase = "photo editor") {
  std::vector<std::string> ids;
  for (const AppSummary& app : top) ids.push_back(app.id);
  return estimate_keyword_metrics(SerpView{phrase, ids, top}, density, Store::Apple,
                                  GenericWords());
}

class EstimateKeywordMetrics : public ::testing::Test {};

TEST_F(EstimateKeywordMetrics, VolumeFromMatchingAppsDifficultyFromTopTen) {
  const std::vector<AppSummary> all_match = {card("a", "Photo Editor", 1000),
                                             card("b", "Photo Editor Pro", 500),
                                             card("c", "The Photo Editor", 200)};
  // Density scales difficulty: 0.1 raises it from 54 to 74. Values above 1 act as 1, and 0 acts
  // like 0.001.
  EXPECT_EQ(estimate(all_match, 1.0), (SerpEstimate{21, 54}));
  EXPECT_EQ(estimate(all_match, 0.1), (SerpEstimate{21, 74}));
  EXPECT_EQ(estimate(all_match, 5.0), (SerpEstimate{21, 54}));  // above 1 counts as 1
  EXPECT_EQ(estimate(all_match, 0.0).difficulty, estimate(all_match, 0.001).difficulty);

  const std::vector<AppSummary> mixed = {card("a", "Photo Editor", 1000),
                                         card("b", "Editor for Photos", 500),  // 0.5
                                         card("c", "Weather", 200)};
  // A name with its words reordered and pluralised counts half and an unrelated name counts
  // nothing, so volume drops from 21 to 20.
  EXPECT_EQ(estimate(mixed, 1.0), (SerpEstimate{20, 54}));

  std::vector<AppSummary> four = all_match;
  four.push_back(card("d", "Photo Editor", 100));
  // A fourth, weaker matching app adds volume but pulls difficulty down from 54 to 51.
  EXPECT_EQ(estimate(four, 1.0), (SerpEstimate{22, 51}));
}

TEST_F(EstimateKeywordMetrics, Extremes) {
  const std::vector<AppSummary> giants(10, card("a", "Photo Editor", 10'000'000));
  // Both scores top out at 100 and bottom out at 0.
  EXPECT_EQ(estimate(giants, 1.0), (SerpEstimate{100, 100}));
  const std::vector<AppSummary> unrated(3, card("a", "Photo Editor", 0));
  EXPECT_EQ(estimate(unrated, 1.0), (SerpEstimate{0, 0}));

  const std::vector<std::string> no_ids;
  const std::vector<std::string> ids = {"1", "2"};
  // With no ids the result is zero. Ids with no app cards give a default SerpEstimate.
  EXPECT_EQ(
      estimate_keyword_metrics(SerpView{"photo", no_ids, {}}, 1.0, Store::Apple, GenericWords()),
      (SerpEstimate{0, 0}));
  EXPECT_EQ(estimate_keyword_metrics(SerpView{"photo", ids, {}}, 1.0, Store::Apple, GenericWords()),
            SerpEstimate{});
}

TEST_F(EstimateKeywordMetrics, OnlyTopTenForDifficultyAndTopFiftyForVolume) {
  std::vector<AppSummary> top(10, card("a", "Weather", 100));
  top.resize(50, card("b", "Weather", 1'000'000));
  top.push_back(card("c", "Photo Editor", 10'000'000));  // 51st: not counted
  // The ten 100-rating apps alone set difficulty to 40, even though the next forty are far
  // stronger. The matching app in 51st place adds no volume.
  EXPECT_EQ(estimate(top, 1.0), (SerpEstimate{0, 40}));
  top[49] = card("d", "Photo Editor", 10'000'000);
  // The same app at rank 50 is counted and lifts volume to 100.
  EXPECT_EQ(estimate(top, 1.0).volume, 100);
}

TEST(AppStrength, StoreRules) {
  // App Store strength is the rating count alone, whatever the installs.
  EXPECT_EQ(app_strength(card("a", "A", 1000, 600'000), Store::Apple), 1000.0);
  // Google Play strength fits the geometric mean of ratings and installs / 60: √(1000 × 10,000) ≈
  // 3162.28. With no ratings, installs / 60 is used alone, and with no installs, ratings are used
  // alone.
  EXPECT_NEAR(app_strength(card("a", "A", 1000, 600'000), Store::Google), 3162.28, 0.01);
  EXPECT_EQ(app_strength(card("a", "A", 0, 600'000), Store::Google), 10'000.0);
  EXPECT_EQ(app_strength(card("a", "A", 1000), Store::Google), 1000.0);
  EXPECT_EQ(app_strength(card("a", "A", 0), Store::Google), 0.0);
}

TEST(Median, TotalOrderAndEvenCounts) {
  EXPECT_EQ(median(std::vector<double>{}), std::nullopt);
  EXPECT_EQ(median(std::vector<double>{3, 1, 2}), 2.0);
  // An even count averages the two middle values: (200 + 500) / 2 = 350.
  EXPECT_EQ(median(std::vector<double>{1000, 500, 200, 100}), 350.0);
  std::vector<double> many;
  for (int i = 30; i > 0; --i) many.push_back(i);
  EXPECT_EQ(median(many), 15.5);

  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> values = {nan, 1.0, -0.0, -inf, 0.0, -nan};
  // The sort uses a total order: negative NaN, −∞, −0, +0, 1, then positive NaN.
  sort_f64_small(values);
  EXPECT_TRUE(std::isnan(values[0]) && std::signbit(values[0]));
  EXPECT_EQ(values[1], -inf);
  EXPECT_TRUE(values[2] == 0.0 && std::signbit(values[2]));
  EXPECT_TRUE(values[3] == 0.0 && !std::signbit(values[3]));
  EXPECT_EQ(values[4], 1.0);
  EXPECT_TRUE(std::isnan(values[5]) && !std::signbit(values[5]));
}

std::vector<AppSummary> us_cards(int count) {
  std::vector<AppSummary> cards;
  for (int i = 0; i < count; ++i) cards.push_back(card(std::to_string(i), "App", 1000));
  return cards;
}

std::vector<AppSummary> local_cards(const std::vector<std::uint64_t>& ratings) {
  std::vector<AppSummary> cards;
  for (std::size_t i = 0; i < ratings.size(); ++i) {
    cards.push_back(card(std::to_string(i), "App", ratings[i]));
  }
  return cards;
}

TEST(MarketDensity, MedianRatioOfSharedApps) {
  const auto us = us_cards(6);
  // Four shared apps are too few. With five, the local-to-US rating ratios 0.5, 0.2, 1.5, 0.1 and
  // 0.3 have a median of 0.3.
  EXPECT_EQ(market_density(local_cards({500, 200, 1500, 100}), us), std::nullopt);
  EXPECT_DOUBLE_EQ(*market_density(local_cards({500, 200, 1500, 100, 300}), us), 0.3);
  // An all-stronger market gives 1.0, and an all-unrated one is floored at 0.001.
  EXPECT_EQ(market_density(local_cards({2000, 2000, 2000, 2000, 2000}), us), 1.0);
  EXPECT_EQ(market_density(local_cards({0, 0, 0, 0, 0}), us), 0.001);
}

TEST(MarketDensity, SkipsUnratedUsAppsRepeatsAndUnsharedApps) {
  auto us = us_cards(6);
  us[0].rating_count = 0;             // not counted
  us.push_back(card("1", "App", 1));  // a later US duplicate: first counts
  // Local id 0 is dropped along with the unrated US app, leaving ids 1 to 5 with 100 to 500
  // ratings against the US 1000.
  auto local = local_cards({100, 100, 200, 300, 400, 500});
  local.push_back(card("5", "App", 900));             // a later local duplicate: ignored
  local.push_back(card("x", "App", 900));             // not in the US results
  EXPECT_DOUBLE_EQ(*market_density(local, us), 0.3);  // 0.1, 0.2, 0.3, 0.4, 0.5
  local.erase(local.begin() + 4);
  EXPECT_EQ(market_density(local, us), std::nullopt);  // four shared apps left
}

TEST(MarketDensity, GooglePlayCardsUseTheirOwnStrength) {
  std::vector<AppSummary> us;
  std::vector<AppSummary> local;
  for (int i = 0; i < 5; ++i) {
    us.push_back(card(std::to_string(i), "App", 0, 600'000, Store::Google));  // 10,000
    local.push_back(card(std::to_string(i), "App", 0, 60'000, Store::Google));
  }
  // Both sides use install-based strength, so the density is 1000 / 10,000 = 0.1.
  EXPECT_DOUBLE_EQ(*market_density(local, us), 0.1);
}

}  // namespace
}  // namespace quor_core
