/*
 * Checks the scoring tables. read_scoring_tables parses JSON holding verdict thresholds,
 * opportunity settings and generic words into ScoringTables, or returns an error whose message
 * ends with a line and column. validate_scoring_tables returns every range or order problem as a
 * string, in a fixed order. default_scoring_tables hands back one shared instance, which must pass
 * validation. The constants give a valid verdict object and an opportunity object whose headroom
 * bands mix the object form and the array form.
 */
#include "quor-core/scoring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace quor_core {
namespace {

constexpr std::string_view kVerdict =
    R"({"estimate_low_demand":10,"estimate_modest_demand":25,"popularity_low_demand":20,)"
    R"("popularity_modest_demand":35,"winning_max_rank":3,"climb_max_rank":20,)"
    R"("beatable_difficulty":50})";
constexpr std::string_view kOpportunity =
    R"({"popularity_weight":0.6,"demand_exponent":1.2,"difficulty_drag":0.7,)"
    R"("headroom_bands":[{"max_rank":1,"factor":0.1},[10,0.7]],"headroom_unranked":1})";

// Places the two valid sections between the given prefix and suffix, so a case can add fields
// around them or leave fields out.
std::string tables_text(std::string_view before, std::string_view after = "") {
  return std::string(before) + R"("verdict":)" + std::string(kVerdict) + R"(,"opportunity":)" +
         std::string(kOpportunity) + std::string(after);
}

TEST(ScoringTables, ShippedTablesAreValid) {
  const ScoringTables& tables = default_scoring_tables();
  EXPECT_TRUE(validate_scoring_tables(tables).empty());
  EXPECT_FALSE(tables.generic_words.empty());
  EXPECT_EQ(&tables, &default_scoring_tables());
}

TEST(ScoringTables, ReadsBothFormsAndReportsBadInput) {
  // An unknown field such as "note" is skipped whatever it contains.
  const auto tables =
      read_scoring_tables(tables_text(R"({"note":{"a":[1]},)", R"(,"generic_words":["app"]})"));
  ASSERT_TRUE(tables) << tables.error().message();
  EXPECT_EQ(tables->verdict.climb_max_rank, 20u);
  // The object band and the array band [10, 0.7] read the same way.
  EXPECT_EQ(tables->opportunity.headroom_bands, (std::vector<HeadroomBand>{{1, 0.1}, {10, 0.7}}));
  EXPECT_EQ(tables->generic_words, std::vector<std::string>{"app"});

  struct Case {
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"{\"verdict\":" + std::string(kVerdict) + ",\"verdict\":" + std::string(kVerdict) + "}",
       "duplicate field `verdict` at line 1 column 198"},
      {tables_text("{", "}"), "missing field `generic_words` at line 1 column 351"},
      {R"({"verdict":[10,25,20,35,3,20]})",
       "invalid length 6, expected struct VerdictThresholds with 7 elements at line 1 column 29"},
      {R"({"verdict":[256,25,20,35,3,20,50]})",
       "invalid value: integer `256`, expected u8 at line 1 column 15"},
      {R"({"verdict":[10,25,20,35,-3,20,50]})",
       "invalid value: integer `-3`, expected u32 at line 1 column 26"},
      {R"({"verdict":[10,25,20,35,3.5,20,50]})",
       "invalid type: floating point `3.5`, expected u32 at line 1 column 27"},
      {"[" + std::string(kVerdict) + "," + std::string(kOpportunity) + R"(,["app"],1])",
       "trailing characters at line 1 column 336"},
      {R"({"opportunity":{"headroom_bands":[[1]]}})",
       "invalid length 1, expected struct HeadroomBand with 2 elements at line 1 column 37"},
      {R"({"generic_words":"app"})",
       "invalid type: string \"app\", expected a sequence at line 1 column 22"},
  };
  for (const Case& c : cases) {
    const auto read = read_scoring_tables(c.text);
    ASSERT_FALSE(read) << c.text;
    EXPECT_EQ(read.error().message(), c.message);
  }
}

TEST(ScoringTables, ValidationReportsEveryProblemInOrder) {
  const ScoringTables valid = default_scoring_tables();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    std::function<void(ScoringTables&)> change;
    std::vector<std::string> problems;
  };
  const std::string kWeight = "popularity_weight must be within 0..=1";
  const std::string kExponent = "demand_exponent must be within (0, 4]";
  const std::string kFactor = "headroom factor must be within 0..=1";
  const std::vector<Case> cases = {
      {[](ScoringTables& t) {
         t.verdict.estimate_low_demand = t.verdict.estimate_modest_demand = 20;
         t.verdict.winning_max_rank = t.verdict.climb_max_rank;
         t.opportunity.popularity_weight = 1;
         t.opportunity.difficulty_drag = 0;
         t.opportunity.demand_exponent = 4;
       },
       {}},
      {[](ScoringTables& t) {
         t.verdict.estimate_low_demand = 30;
         t.verdict.estimate_modest_demand = 20;
       },
       {"estimate thresholds are out of order"}},
      {[](ScoringTables& t) { t.opportunity.popularity_weight = 1.5; }, {kWeight}},
      {[](ScoringTables& t) { t.opportunity.popularity_weight = -0.1; }, {kWeight}},
      {[](ScoringTables& t) { t.opportunity.popularity_weight = kInf; }, {kWeight}},
      {[](ScoringTables& t) { t.opportunity.popularity_weight = kNaN; }, {kWeight}},
      {[](ScoringTables& t) { t.opportunity.demand_exponent = 0; }, {kExponent}},
      {[](ScoringTables& t) { t.opportunity.demand_exponent = -0.0; }, {kExponent}},
      {[](ScoringTables& t) { t.opportunity.demand_exponent = 4.0001; }, {kExponent}},
      {[](ScoringTables& t) { t.opportunity.demand_exponent = kNaN; }, {kExponent}},
      {[](ScoringTables& t) {
         // Band ranks must rise strictly, so a repeated 10 fails.
         t.opportunity.headroom_bands = {{3, 0.5}, {10, 0.6}, {10, 0.7}};
       },
       {"headroom_bands must be ascending"}},
      {[](ScoringTables& t) {
         // Each out-of-range factor is reported on its own.
         t.opportunity.headroom_bands = {{3, 1.2}, {10, -1}};
       },
       {kFactor, kFactor}},
      {[](ScoringTables& t) { t.opportunity.headroom_bands.clear(); }, {"headroom_bands is empty"}},
      {[](ScoringTables& t) {
         // The verdict fields run estimate pair, popularity pair, rank pair, then difficulty. The
         // opportunity fields run weight, exponent, drag, bands, then unranked. Problems are
         // reported as the three order checks, then weight, drag, unranked, exponent, each band
         // factor, band order, and generic words.
         t.verdict = {30, 20, 50, 40, 9, 8, 0};
         t.opportunity = {kNaN, 0, 2, {{5, 2}, {4, kInf}}, -1};
         t.generic_words.clear();
       },
       {"estimate thresholds are out of order", "popularity thresholds are out of order",
        "rank thresholds are out of order", kWeight, "difficulty_drag must be within 0..=1",
        "headroom_unranked must be within 0..=1", kExponent, kFactor, kFactor,
        "headroom_bands must be ascending", "generic_words is empty"}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Each case starts from a fresh copy of the defaults.
    ScoringTables tables = valid;
    cases[i].change(tables);
    EXPECT_EQ(validate_scoring_tables(tables), cases[i].problems) << "case " << i;
  }
}

}  // namespace
}  // namespace quor_core
