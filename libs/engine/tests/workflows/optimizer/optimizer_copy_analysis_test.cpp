/*
 * Tests the analysis of a store listing's copy field: word count, occurrences and density of each
 * target phrase, the share of targets found, stuffing flags, warnings and whether the store
 * indexes the field. A table of cases runs as a parameterised suite named after each case;
 * separate tests cover the character limits and the JSON form, including rounding on write and
 * which fields may be missing on read.
 */
#include "engine/workflows/optimizer/copy_analysis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/workflows/optimizer/copy_analysis.h"
#include "libs/engine/tests/api_decl_json.h"

namespace engine::workflows::optimizer {
namespace {

using quor_core::Store;

// `times` copies of the phrase, then filler words up to `words` words.
std::string copy_text(std::string_view phrase, int times, int phrase_words, int words) {
  // Each copy of the phrase counts phrase_words words, so the fillers start there and the text
  // ends at exactly `words` words, trailing space included.
  std::string text;
  for (int i = 0; i < times; ++i) text += std::string(phrase) + " ";
  for (int i = times * phrase_words; i < words; ++i) text += "filler ";
  return text;
}

struct AnalysisCase {
  std::string name;
  Store store;
  CopyField field;
  std::string text;
  std::vector<std::string> targets;
  std::uint32_t words;
  std::vector<PhraseDensity> phrases;
  double coverage;
  std::vector<std::string> warnings;
};

// Lets gtest print a failing case by its name instead of its bytes.
void PrintTo(const AnalysisCase& c, std::ostream* out) {
  *out << c.name;
}

// Density is phrase words times occurrences over all words, to one decimal: "Sleep Sound" found
// twice as "sleep sounds" fills 4 of 8 words, 50.0; one non-overlapping "a a" in "a a a" is 2 of
// 3, 66.7. Coverage is the share of targets found at least once, 1 of 3 when only "rain" appears.
// The 10000-word text is 7 × 5 + 9993 × 7 = 69986 characters, over the 4000 limit.
const AnalysisCase kAnalysisCases[] = {
    {"PluralsAndCaseFoldAndTheTargetIsKept",
     Store::Apple,
     CopyField::Description,
     "Sleep better with sleep sounds. Sleep sounds help.",
     {"Sleep Sound"},
     8,
     {{"Sleep Sound", 2, 50.0, true}},
     1.0,
     {"\"Sleep Sound\" appears 2 times (50.0% of the words): keyword stuffing; keep it under 3%"}},
    {"OccurrencesDoNotOverlap",
     Store::Apple,
     CopyField::Description,
     "a a a",
     {"a a"},
     3,
     {{"a a", 1, 66.7, false}},
     1.0,
     {}},
    {"LongOrBlankPhrasesCountAgainstCoverage",
     Store::Apple,
     CopyField::Description,
     "calm rain",
     {"calm rain at night", " ", "rain"},
     2,
     {{"calm rain at night", 0, 0.0, false}, {" ", 0, 0.0, false}, {"rain", 1, 50.0, false}},
     1.0 / 3.0,
     {}},
    {"NoTargets", Store::Google, CopyField::Description, "calm rain", {}, 2, {}, 0.0, {}},
    {"BlankGoogleDescriptionHasNoMissingPhrases",
     Store::Google,
     CopyField::Description,
     "",
     {"rain"},
     0,
     {{"rain", 0, 0.0, false}},
     0.0,
     {"the full description is empty"}},
    {"GoogleNamesMissingPhrases",
     Store::Google,
     CopyField::Description,
     "Calm rain sounds",
     {"rain", "ocean waves"},
     3,
     {{"rain", 1, 33.3, false}, {"ocean waves", 0, 0.0, false}},
     0.5,
     {"\"ocean waves\" is missing; Google indexes the full description"}},
    {"PromotionalTextIsNeverIndexed",
     Store::Google,
     CopyField::PromotionalText,
     "Calm rain",
     {"ocean"},
     2,
     {{"ocean", 0, 0.0, false}},
     0.0,
     {}},
    {"StuffedByDensityShowsOneDecimal",
     Store::Apple,
     CopyField::Description,
     copy_text("white noise", 3, 2, 100),
     {"white noise"},
     100,
     {{"white noise", 3, 6.0, true}},
     1.0,
     {"\"white noise\" appears 3 times (6.0% of the words): keyword stuffing; keep it under 3%"}},
    {"OnceIsNeverStuffed",
     Store::Apple,
     CopyField::Description,
     copy_text("rain", 1, 1, 20),
     {"rain"},
     20,
     {{"rain", 1, 5.0, false}},
     1.0,
     {}},
    {"StuffedByCount",
     Store::Apple,
     CopyField::Description,
     copy_text("rain", 7, 1, 10000),
     {"rain"},
     10000,
     {{"rain", 7, 0.1, true}},
     1.0,
     {"the description is 69986 characters (max 4000)",
      "\"rain\" appears 7 times (0.1% of the words): keyword stuffing; keep it under 3%"}},
    // 2 of 66 words is 3.03 %, over the line; 2 of 67 is 2.99 %, stored
    // as 3.0 all the same.
    {"ExactDensityDecides",
     Store::Apple,
     CopyField::Description,
     copy_text("rain", 2, 1, 66),
     {"rain"},
     66,
     {{"rain", 2, 3.0, true}},
     1.0,
     {"\"rain\" appears 2 times (3.0% of the words): keyword stuffing; keep it under 3%"}},
    {"JustUnderTheLine",
     Store::Apple,
     CopyField::Description,
     copy_text("rain", 2, 1, 67),
     {"rain"},
     67,
     {{"rain", 2, 3.0, false}},
     1.0,
     {}},
};

class CopyAnalysisCases : public ::testing::TestWithParam<AnalysisCase> {};

TEST_P(CopyAnalysisCases, CountsDensitiesAndWarnings) {
  const AnalysisCase& c = GetParam();
  // Stuffing needs more than one occurrence: once at 66.7% or 5.0% is not stuffed, seven times at
  // 0.1% is; two at 3.03% is, two at 2.99% is not though both show 3.0, so the unrounded density
  // decides.
  const CopyAnalysis analysis = analyze_copy_field(c.store, c.field, c.text, c.targets);
  EXPECT_EQ(analysis.words, c.words);
  EXPECT_EQ(analysis.phrases, c.phrases);
  // Coverage is compared as a double, since cases such as 1/3 are not exact.
  EXPECT_DOUBLE_EQ(analysis.coverage, c.coverage);
  EXPECT_EQ(analysis.warnings, c.warnings);
  // Only Google's description is indexed, so only there is a missing target a warning; an empty
  // one warns instead that the description is empty.
  EXPECT_EQ(analysis.indexed, c.store == Store::Google && c.field == CopyField::Description);
}

INSTANTIATE_TEST_SUITE_P(Copy, CopyAnalysisCases, ::testing::ValuesIn(kAnalysisCases),
                         [](const auto& info) { return info.param.name; });

TEST(CopyAnalysisLimits, CharactersAsPassedAgainstTheFieldLimit) {
  // The leading and trailing spaces count: 3998 x plus two spaces is exactly 4000 and passes, one
  // more character warns.
  const std::string at_limit = " " + std::string(3998, 'x') + " ";
  const CopyAnalysis fits = analyze_copy_field(Store::Apple, CopyField::Description, at_limit, {});
  EXPECT_EQ(fits.chars, 4000u);
  EXPECT_EQ(fits.limit, 4000u);
  EXPECT_TRUE(fits.warnings.empty());

  const CopyAnalysis over =
      analyze_copy_field(Store::Apple, CopyField::Description, at_limit + "x", {});
  EXPECT_EQ(over.warnings,
            (std::vector<std::string>{"the description is 4001 characters (max 4000)"}));

  const CopyAnalysis promo =
      analyze_copy_field(Store::Apple, CopyField::PromotionalText, std::string(171, 'y'), {});
  // The promotional text's limit here is 170.
  EXPECT_EQ(promo.limit, 170u);
  EXPECT_EQ(promo.warnings,
            (std::vector<std::string>{"the promotional text is 171 characters (max 170)"}));
}

TEST(CopyAnalysisJson, PercentagesToOneDecimalAndTheCoverageReadBackAsAFraction) {
  const CopyAnalysis analysis{
      .field = CopyField::PromotionalText,
      .chars = 5000,
      .limit = 170,
      .words = 9,
      .coverage = 2.0 / 3.0,
      .phrases = {{"rain", 1, 2.25, false}, {"calm", 1, 0.05, false}, {"odd", 0, NAN, true}},
      .warnings = {"w"}};
  const nlohmann::json value = to_value(analysis);
  EXPECT_TRUE(api::matches_declaration("CopyAnalysis", value));
  EXPECT_EQ(value["field"], "promotional_text");
  // The 2/3 coverage is written as a percentage, 66.7; densities are rounded to one decimal: 2.25
  // to 2.3, 0.05 to 0.1, and NaN to 0.0.
  EXPECT_EQ(value["coveragePct"], 66.7);
  EXPECT_EQ(value["phrases"][0]["density"], 2.3);
  EXPECT_EQ(value["phrases"][1]["density"], 0.1);
  EXPECT_EQ(value["phrases"][2]["density"], 0.0);

  // Reading divides the percentage back into a fraction, 0.667 rather than 2/3; chars beyond the
  // limit are read back as they are.
  const auto back = quor_core::json::read_parsed<CopyAnalysis>(value);
  ASSERT_TRUE(back) << back.error().message();
  EXPECT_DOUBLE_EQ(back->coverage, 0.667);
  EXPECT_EQ(back->chars, 5000u);
  EXPECT_EQ(back->phrases[0].density, 2.3);
}

TEST(CopyAnalysisJson, OnlyTheCoverageMayBeMissing) {
  nlohmann::json value = to_value(CopyAnalysis{});
  value.erase("coveragePct");
  value["phrases"] = {{{"phrase", "p"}, {"occurrences", 1}, {"density", 3}, {"stuffed", false}}};
  const auto read = quor_core::json::read_parsed<CopyAnalysis>(value);
  ASSERT_TRUE(read) << read.error().message();
  // A missing coveragePct reads as 0.0, and an integer density as 3.0.
  EXPECT_EQ(read->coverage, 0.0);
  EXPECT_EQ(read->phrases[0].density, 3.0);

  using Change = void (*)(nlohmann::json&);
  // Each of these fails with the reader's message: warnings missing, a negative chars for an
  // unsigned field, and a field name not written in snake_case.
  const std::pair<Change, std::string> broken[] = {
      {[](nlohmann::json& v) { v.erase("warnings"); }, "missing field `warnings`"},
      {[](nlohmann::json& v) { v["chars"] = -1; }, "invalid value: integer `-1`, expected u32"},
      {[](nlohmann::json& v) { v["field"] = "Description"; },
       "unknown variant `Description`, expected `description` or `promotional_text`"},
  };
  for (const auto& [change, error] : broken) {
    // A fresh default each time, so only one change breaks it.
    nlohmann::json copy = to_value(CopyAnalysis{});
    change(copy);
    const auto result = quor_core::json::read_parsed<CopyAnalysis>(copy);
    ASSERT_FALSE(result) << error;
    EXPECT_EQ(result.error().message(), error);
  }
}

}  // namespace
}  // namespace engine::workflows::optimizer
