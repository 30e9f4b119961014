/*
 * Tests the market views. list_markets gives each store's markets with the United States first at
 * a potential of 10. quor_core::market_potential scores one market against a reference on a
 * logarithmic scale from 0 to 10. to_value writes a MarketView's figures rounded for JSON. The
 * market helper fills only the five fields these scores read and leaves the rest at their
 * defaults, and the written JSON is also checked against the API declarations.
 */
#include "engine/views/markets.h"

#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "libs/engine/tests/api_decl_json.h"

namespace engine::views {
namespace {

using quor_core::MarketInfo;
using quor_core::Store;

MarketInfo market(std::string country, double users_m, double share, double gdp, double access) {
  MarketInfo m;
  m.country = std::move(country);
  m.smartphone_users_m = users_m;
  m.platform_share_pct = share;
  m.gdp_ppp_per_capita = gdp;
  m.access_pct = access;
  return m;
}

TEST(Markets, TheUnitedStatesScoreTenInEitherStore) {
  for (const Store store : {Store::Apple, Store::Google}) {
    const std::vector<MarketView> markets = list_markets(store);
    ASSERT_FALSE(markets.empty());
    EXPECT_EQ(markets.front().market->country, "us");
    EXPECT_DOUBLE_EQ(markets.front().potential, 10.0);
    // One view for each market the store defines, with none dropped.
    EXPECT_EQ(markets.size(), quor_core::store_markets(store).size());
    for (const MarketView& m : markets) {
      EXPECT_GE(m.potential, 0.0);
      EXPECT_LE(m.potential, 10.0);
    }
  }
}

TEST(Markets, PotentialFallsThreePointsPerTenfoldLessWeight) {
  const MarketInfo us = market("us", 290, 0.57, 85'000, 1);
  const double gb = quor_core::market_potential(market("gb", 58, 0.5, 58'000, 1), us);
  // Three points come off 10 for each tenfold ratio between the reference's weight and the
  // market's weight; the JSON then writes 8.12 as 8.1.
  EXPECT_NEAR(gb, 10 - 3 * std::log10(10076.0 / 2378.7), 0.01);
  EXPECT_NEAR(gb, 8.12, 0.01);
  EXPECT_EQ(to_value(MarketView{&us, gb})["potential"], 8.1);

  const MarketInfo reference = market("us", 100, 1, 1000, 1);
  // Against a reference with equal share, GDP and access, a hundredth of the users scores 7 and a
  // millionth scores 1, so here the weight follows the square root of the user count.
  EXPECT_NEAR(quor_core::market_potential(market("a", 1, 1, 1000, 1), reference), 7.0, 1e-9);
  EXPECT_NEAR(quor_core::market_potential(market("b", 0.0001, 1, 1000, 1), reference), 1.0, 1e-9);
  // No access or no users scores exactly 0, with no negative or undefined logarithm.
  EXPECT_EQ(quor_core::market_potential(market("c", 100, 1, 1000, 0), reference), 0.0);
  EXPECT_EQ(quor_core::market_potential(market("d", 0, 1, 1000, 1), reference), 0.0);
  // An access above 1 cannot lift the score past the ceiling of 10.
  EXPECT_EQ(quor_core::market_potential(market("e", 100, 1, 1000, 1.5), reference), 10.0);
}

TEST(Markets, FiguresAreWrittenInPercentWithOneDecimal) {
  MarketInfo m = market("xx", 8.24, 0.453, 58'000.5, 1);
  m.population_m = 8.25;
  // A NaN potential is written as 0.0; share 0.453 is written in percent as 45.3, access 1 as
  // 100.0, and GDP rounded to a whole 58001.
  const nlohmann::json json = to_value(MarketView{&m, std::nan("")});
  EXPECT_EQ(json["populationM"], 8.3);
  EXPECT_EQ(json["smartphoneUsersM"], 8.2);
  EXPECT_EQ(json["platformSharePct"], 45.3);
  EXPECT_EQ(json["accessPct"], 100.0);
  EXPECT_EQ(json["gdpPppPerCapita"], 58'001);
  EXPECT_EQ(json["potential"], 0.0);
  EXPECT_EQ(json["appleStorefrontId"], nullptr);
  EXPECT_EQ(json["accessNote"], nullptr);
  EXPECT_TRUE(api::matches_declaration("MarketInfo", json));

  // A small negative population rounds to a positive zero, so the JSON shows 0.0 and not -0.0.
  m.population_m = -0.04;
  EXPECT_EQ(to_value(MarketView{&m, 0})["populationM"], 0.0);
  EXPECT_FALSE(std::signbit(to_value(MarketView{&m, 0})["populationM"].get<double>()));

  EXPECT_TRUE(
      api::matches_declaration("Array<MarketInfo>", markets_to_value(list_markets(Store::Apple))));
}

}  // namespace
}  // namespace engine::views
