/*
 * Tests the two steps that plan rank checks. retain_allowed_markets keeps rows whose country
 * exactly matches an allowed market: nullopt allows all, an empty list allows none, and case is
 * not folded. group_check_phrases then puts the main country's rows first in their given order and
 * takes the other countries' rows one at a time in turn.
 */
#include "engine/checks/rank_check_plan.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace engine::checks {
namespace {

using Markets = std::optional<std::vector<std::string>>;

// (de, alpha), (de, beta), (fr, gamma), (us, delta), (us, epsilon), (us, zeta)
std::vector<CheckRow> stored_rows() {
  return {{"de", "alpha"}, {"de", "beta"},    {"fr", "gamma"},
          {"us", "delta"}, {"us", "epsilon"}, {"us", "zeta"}};
}

// Joins the rows as "country/phrase" separated by single spaces, so a plan compares as one string.
std::string text(const std::vector<CheckRow>& plan) {
  std::string out;
  for (const CheckRow& row : plan) out += (out.empty() ? "" : " ") + row.country + "/" + row.phrase;
  return out;
}

TEST(RankCheckPlan, FiltersMarketsExactlyThenPutsTheMainMarketFirstAndInterleavesTheRest) {
  struct Case {
    std::vector<CheckRow> rows;
    Markets markets;
    std::string main_country;
    std::string plan;
  };
  // For example, with "us" as the main country its three rows come first, then de/alpha, fr/gamma
  // and de/beta alternate by country. The main country matches "US" ignoring case, while "US" as
  // an allowed market matches nothing. With three "de" rows and one "fr" row, the turns give de/a
  // fr/d de/b de/c.
  const std::vector<Case> cases = {
      {stored_rows(), std::nullopt, "us", "us/delta us/epsilon us/zeta de/alpha fr/gamma de/beta"},
      {stored_rows(), std::nullopt, "US", "us/delta us/epsilon us/zeta de/alpha fr/gamma de/beta"},
      {stored_rows(), std::vector<std::string>{}, "us", ""},
      {stored_rows(), std::vector<std::string>{"fr"}, "us", "fr/gamma"},
      {stored_rows(), std::vector<std::string>{"US"}, "us", ""},
      {stored_rows(), std::vector<std::string>{"fr", "de"}, "us", "de/alpha fr/gamma de/beta"},
      {{{"de", "a"}, {"de", "b"}, {"de", "c"}, {"fr", "d"}},
       std::nullopt,
       "us",
       "de/a fr/d de/b de/c"},
      {{{"fr", "b"}, {"fr", "a"}}, std::nullopt, "fr", "fr/b fr/a"},
      {{}, std::nullopt, "us", ""},
  };
  for (const Case& c : cases) {
    const auto plan =
        group_check_phrases(retain_allowed_markets(c.rows, c.markets), c.main_country);
    EXPECT_EQ(text(plan), c.plan) << c.main_country << " " << text(c.rows);
  }
}

}  // namespace
}  // namespace engine::checks
