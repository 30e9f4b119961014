/*
 * Tests the JSON form of OptimizerDoc. doc_in builds a document filled as far as each step writes
 * it, and these must round-trip byte for byte and match the declared OptimizerState schema. One
 * exact dump shows that keys are sorted, unset optionals are written as null and figures are
 * rounded. A table of single changes to a minimal stored document checks which texts read and the
 * exact error text for those that don't. Further tests cover defaults for absent keys, rejection
 * of duplicate keys, and the shape of a fresh document.
 */
#include "engine/workflows/optimizer/optimizer_doc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/workflows/optimizer/copy_analysis.h"
#include "libs/engine/tests/api_decl_json.h"

namespace engine::workflows::optimizer {
namespace {

using nlohmann::json;
namespace qjson = quor_core::json;

// An option with every field filled. Its second phrase carries no figures and is covered by no
// field.
ListingOption sample_option(std::string id, double reach) {
  ListingOption o;
  o.id = std::move(id);
  o.label = "Option 1";
  o.recommended = true;
  o.listing.locale = "en-US";
  o.listing.title = "Focus Timer";
  o.listing.subtitle = "";
  o.reach = reach;
  o.difficulty = 40;
  o.reach_delta = -3;
  o.difficulty_delta = 0;
  o.rationale = "Leads with the timer";
  o.phrases = {
      {"focus timer", 60, 40, 12, 3, CoverageField::Subtitle},
      {"pomodoro", std::nullopt, std::nullopt, std::nullopt, std::nullopt, CoverageField::None}};
  o.problems = {"the subtitle is empty"};
  return o;
}

// A Pending draft carries only its locale and market. Any other status adds a title, one candidate
// and notes.
LocaleDraft sample_draft(std::string locale, LocaleStatus status) {
  LocaleDraft d{.locale = locale, .market = "de"};
  d.listing.locale = locale;
  d.status = status;
  if (status != LocaleStatus::Pending) {
    d.listing.title = "Fokus";
    d.candidates = {{"focus timer", {{"fokus timer", 50, 30, std::nullopt, 71, true}}}};
    d.notes = "kept short";
  }
  return d;
}

CopyAnalysis sample_analysis() {
  // Positional order is field, indexed, chars, limit, words, coverage, phrases and warnings. The
  // coverage fraction is written as a percentage.
  return {CopyField::Description,
          true,
          120,
          4000,
          20,
          0.5,
          {{"focus timer", 1, 10, false}},
          {"\"pomodoro\" is missing; Google indexes the full description"}};
}

// A document as far as `step` takes it: each step adds what its runs and
// commands write, so the table walks every record of the document.
OptimizerDoc doc_in(OptimizerStep step) {
  OptimizerDoc doc = fresh_optimizer_doc(7, quor_core::Store::Google);
  doc.state.step = step;
  // Each early return stops at one step, so fields written by later steps keep their defaults.
  if (step == OptimizerStep::Idle) return doc;
  doc.state.main_locale = "en-US";
  doc.state.main_market = "us";
  doc.state.current.locale = "en-US";
  doc.state.current.title = "Focus";
  doc.state.current.description = "A timer.\nFor \"focus\".";
  doc.brand_terms = {"FocusCo"};
  doc.measured = {{"focus timer", 60, 40, 12, 3}, {"pomodoro", {}, {}, {}, {}}};
  if (step == OptimizerStep::Scouting) return doc;
  doc.state.options = {sample_option("opt-1", 48), sample_option("opt-2", 0)};
  // The second option is custom and not recommended, so both flag values round-trip.
  doc.state.options[1].custom = true;
  doc.state.options[1].recommended = false;
  doc.state.rationale = "Two directions";
  doc.next_option = 3;
  doc.state.last_error =
      OptimizerRunError{OptimizerRunKind::More, "the AI stopped", "2025-03-01T09:30:00Z"};
  if (step == OptimizerStep::Options) return doc;
  doc.state.chosen_option_id = "opt-1";
  doc.state.core_phrases = {"focus timer"};
  doc.state.copy.description = "Stay on task.";
  doc.state.copy.publish_description = true;
  doc.state.copy.target_phrases = {"focus timer", "pomodoro"};
  doc.state.copy.rationale = "Short";
  doc.state.copy.analysis = {sample_analysis()};
  if (step == OptimizerStep::Chosen) return doc;
  doc.state.localize_scope = LocalizeScope::All;
  doc.state.locales = {sample_draft("de-DE", LocaleStatus::Ready),
                       sample_draft("fr-FR", LocaleStatus::Pending)};
  doc.state.failed_locales = {{"ja-JP", "the AI answered nothing"}};
  if (step == OptimizerStep::Localizing) return doc;
  // Ready swaps the pending French draft for an edited one, clears failedLocales and sets the
  // stale and publish fields.
  doc.state.locales[1] = sample_draft("fr-FR", LocaleStatus::Edited);
  doc.state.failed_locales.clear();
  doc.state.stale = true;
  doc.state.last_published_at = "2025-03-02T10:00:00Z";
  doc.state.last_published_version = "2.1";
  doc.last_publish = api::JsonValue(json{{"changes", json::array({{{"locale", "en-US"}}})}});
  return doc;
}

const OptimizerStep kSteps[] = {OptimizerStep::Idle,       OptimizerStep::Scouting,
                                OptimizerStep::Options,    OptimizerStep::Chosen,
                                OptimizerStep::Localizing, OptimizerStep::Ready};

TEST(OptimizerDocJson, EveryStepsDocumentRoundTripsByteForByte) {
  for (const OptimizerStep step : kSteps) {
    const OptimizerDoc doc = doc_in(step);
    const json value = to_value(doc);
    SCOPED_TRACE(value["state"]["step"].get<std::string>());
    // The written state must satisfy the declared OptimizerState schema. It must also read back
    // equal and dump to the same text.
    EXPECT_TRUE(api::matches_declaration("OptimizerState", value["state"]));
    const std::string text = value.dump();
    const auto back = qjson::read_text<OptimizerDoc>(text);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(*back, doc);
    EXPECT_EQ(to_value(*back).dump(), text);
  }
}

TEST(OptimizerDocJson, TheStoredTextHasEveryKeySortedAndFiguresRounded) {
  OptimizerDoc doc = doc_in(OptimizerStep::Options);
  // Trace of the rounding: reach 47.5 becomes 48 and difficulty NaN becomes 0. reachDelta -0.4
  // becomes 0 and difficultyDelta -2.5 becomes -3. Coverage 2/3 becomes coveragePct 66.7, and
  // density 2.25 becomes 2.3. Keys come out sorted at every level.
  doc.state.options.resize(1);
  doc.state.options[0].reach = 47.5;
  doc.state.options[0].difficulty = NAN;
  doc.state.options[0].reach_delta = -0.4;
  doc.state.options[0].difficulty_delta = -2.5;
  doc.state.options[0].phrases.resize(1);
  doc.state.copy.analysis = {sample_analysis()};
  doc.state.copy.analysis[0].coverage = 2.0 / 3.0;
  doc.state.copy.analysis[0].phrases[0].density = 2.25;
  EXPECT_EQ(
      to_value(doc).dump(),
      R"({"brandTerms":["FocusCo"],"lastPublish":null,"measured":[)"
      R"({"difficulty":40,"phrase":"focus timer","popularity":12,"rank":3,"volume":60},)"
      R"({"difficulty":null,"phrase":"pomodoro","popularity":null,"rank":null,"volume":null}],)"
      R"("nextOption":3,"state":{"chosenOptionId":null,"copy":{"analysis":[{"chars":120,)"
      R"("coveragePct":66.7,"field":"description","indexed":true,"limit":4000,"phrases":[)"
      R"({"density":2.3,"occurrences":1,"phrase":"focus timer","stuffed":false}],"warnings":[)"
      R"("\"pomodoro\" is missing; Google indexes the full description"],"words":20}],)"
      R"("currentAnalysis":[],"description":null,"promotionalText":null,)"
      R"("publishDescription":false,"publishPromotionalText":false,"rationale":null,)"
      R"("targetPhrases":[]},"corePhrases":[],"current":{"description":"A timer.\nFor \"focus\".",)"
      R"("keywords":null,"locale":"en-US","promotionalText":null,"shortDescription":null,)"
      R"("subtitle":null,"title":"Focus"},"failedLocales":[],"lastError":{)"
      R"("at":"2025-03-01T09:30:00Z","kind":"more","message":"the AI stopped"},)"
      R"("lastPublishedAt":null,"lastPublishedVersion":null,"locales":[],)"
      R"("localizeScope":"markets","mainLocale":"en-US","mainMarket":"us","options":[{"custom":false,)"
      R"("difficulty":0,"difficultyDelta":-3,"id":"opt-1","label":"Option 1","listing":{)"
      R"("description":null,"keywords":null,"locale":"en-US","promotionalText":null,)"
      R"("shortDescription":null,"subtitle":"","title":"Focus Timer"},"phrases":[)"
      R"({"coveredBy":"subtitle","difficulty":40,"phrase":"focus timer","popularity":12,)"
      R"("rank":3,"volume":60}],"problems":["the subtitle is empty"],)"
      R"("rationale":"Leads with the timer","reach":48,"reachDelta":0,"recommended":true}],)"
      R"("projectId":"7","rationale":"Two directions","stale":false,"step":"options",)"
      R"("store":"google"}})");
}

// The smallest readable document; each case changes one thing in it.
json minimal_doc() {
  // Step, stale and current are required, as the read cases show. Keys left out here, such as
  // copy, localizeScope and nextOption, take defaults.
  return {{"state",
           {{"projectId", "7"},
            {"store", "apple"},
            {"step", "idle"},
            {"current", {{"locale", ""}}},
            {"options", json::array()},
            {"corePhrases", json::array()},
            {"locales", json::array()},
            {"stale", false}}}};
}

json minimal_option() {
  // reach 12.6 and reachDelta -0.4 read as fractions but are written back rounded, to 13 and 0.
  return {{"id", "opt-1"},
          {"label", "Option 1"},
          {"recommended", false},
          {"custom", true},
          {"listing", {{"locale", "en-US"}}},
          {"reach", 12.6},
          {"difficulty", 0},
          {"reachDelta", -0.4},
          {"difficultyDelta", 0},
          {"rationale", "Custom option"},
          {"phrases", json::array({{{"phrase", "photo editor"}, {"coveredBy", "none"}}})},
          {"problems", json::array()}};
}

// A stored-text change and the exact error text it must produce.
struct DocReadCase {
  std::string name;
  std::function<void(json&)> change;
  std::string error;  // "" when the document reads
};

void PrintTo(const DocReadCase& c, std::ostream* out) {
  *out << c.name;
}

json& state_of(json& doc) {
  return doc["state"];
}

// Each case changes the minimal document once and expects it to read, or to fail with that exact
// error text.
const DocReadCase kReadCases[] = {
    {"StateAlone", [](json&) {}, ""},
    {"UnknownKeysAreIgnored",
     [](json& d) {
       d["later"] = {1, 2};
     },
     ""},
    {"LastErrorNullIsNoError", [](json& d) { state_of(d)["lastError"] = nullptr; }, ""},
    {"ArrayFormEndsWhereDefaultsBegin", [](json& d) { d = json::array({d["state"]}); }, ""},
    {"MissingStep", [](json& d) { state_of(d).erase("step"); }, "missing field `step`"},
    {"MissingStale", [](json& d) { state_of(d).erase("stale"); }, "missing field `stale`"},
    {"MissingCurrent", [](json& d) { state_of(d).erase("current"); }, "missing field `current`"},
    {"StepIsLowerCase", [](json& d) { state_of(d)["step"] = "Idle"; },
     "unknown variant `Idle`, expected one of `idle`, `scouting`, `options`, `chosen`, "
     "`localizing`, `ready`"},
    {"VolumeAboveAByte",
     [](json& d) {
       // Volume is a u8. An integer out of range, such as 300 or -1, gives an "invalid value"
       // error, while a fraction gives an "invalid type" error.
       d["measured"] = {{{"phrase", "a"}, {"volume", 300}}};
     },
     "invalid value: integer `300`, expected u8"},
    {"VolumeNegative",
     [](json& d) {
       d["measured"] = {{{"phrase", "a"}, {"volume", -1}}};
     },
     "invalid value: integer `-1`, expected u8"},
    {"VolumeFractional",
     [](json& d) {
       d["measured"] = {{{"phrase", "a"}, {"volume", 12.5}}};
     },
     "invalid type: floating point `12.5`, expected u8"},
    {"RankAtTheTopOfItsRange",
     [](json& d) {
       // 4294967295 is the largest u32, so rank accepts it and rejects the next integer.
       d["measured"] = {{{"phrase", "a"}, {"rank", 4294967295}}};
     },
     ""},
    {"RankPastItsRange",
     [](json& d) {
       d["measured"] = {{{"phrase", "a"}, {"rank", 4294967296}}};
     },
     "invalid value: integer `4294967296`, expected u32"},
    {"AnOptionReadsFractionalFigures", [](json& d) { state_of(d)["options"] = {minimal_option()}; },
     ""},
    {"AnOptionNeedsItsProblems",
     [](json& d) {
       json o = minimal_option();
       o.erase("problems");
       state_of(d)["options"] = {o};
     },
     "missing field `problems`"},
    {"AnOptionFigureIsANumber",
     [](json& d) {
       json o = minimal_option();
       o["reach"] = nullptr;
       state_of(d)["options"] = {o};
     },
     "invalid type: null, expected f64"},
    {"CoveredByFromAOneKeyObject",
     [](json& d) {
       json o = minimal_option();
       // coveredBy also reads as a one-key object whose key names the variant.
       o["phrases"][0]["coveredBy"] = {{"keywords", nullptr}};
       state_of(d)["options"] = {o};
     },
     ""},
    {"CoveredByIsSnakeCase",
     [](json& d) {
       json o = minimal_option();
       // Variant names are snake_case. The copy field names in a later case follow the same rule.
       o["phrases"][0]["coveredBy"] = "short-description";
       state_of(d)["options"] = {o};
     },
     "unknown variant `short-description`, expected one of `title`, `subtitle`, `keywords`, "
     "`short_description`, `description`, `promotional_text`, `none`"},
    {"ListingKeysAreCaseSensitive", [](json& d) { state_of(d)["current"]["Title"] = "Name"; }, ""},
    {"ListingNeedsALocale", [](json& d) { state_of(d)["current"]["locale"] = nullptr; },
     "invalid type: null, expected a string"},
    {"ListingArrayOfSeven",
     [](json& d) {
       // As an array, a listing needs exactly seven elements, starting with locale and then title.
       state_of(d)["current"] = {"en-US", "Name", nullptr, nullptr, nullptr, nullptr, nullptr};
     },
     ""},
    {"ListingArrayOfSix",
     [](json& d) {
       state_of(d)["current"] = {"en-US", "Name", nullptr, nullptr, nullptr, nullptr};
     },
     "invalid length 6, expected struct Listing with 7 elements"},
    {"CopyOfNoKeys", [](json& d) { state_of(d)["copy"] = json::object(); }, ""},
    {"CopyFieldIsSnakeCase",
     [](json& d) {
       state_of(d)["copy"] = {{"analysis",
                               {{{"field", "promotionalText"},
                                 {"indexed", false},
                                 {"chars", 0},
                                 {"limit", 170},
                                 {"words", 0},
                                 {"phrases", json::array()},
                                 {"warnings", json::array()}}}}};
     },
     "unknown variant `promotionalText`, expected `description` or `promotional_text`"},
    {"ADraftNeedsItsStatus",
     [](json& d) {
       state_of(d)["locales"] = {{{"locale", "de-DE"},
                                  {"market", "de"},
                                  {"listing", {{"locale", "de-DE"}}},
                                  {"candidates", json::array()},
                                  {"stale", false}}};
     },
     "missing field `status`"},
};

class OptimizerDocReadCases : public ::testing::TestWithParam<DocReadCase> {};

TEST_P(OptimizerDocReadCases, StoredDocumentsReadStrictly) {
  const DocReadCase& c = GetParam();
  json stored = minimal_doc();
  c.change(stored);
  // The document is read from text, as storage reads it. Errors are compared by their text alone.
  const auto doc = qjson::read_text<OptimizerDoc>(stored.dump());
  EXPECT_EQ(doc ? "" : doc.error().text, c.error);
}

INSTANTIATE_TEST_SUITE_P(Optimizer, OptimizerDocReadCases, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return info.param.name; });

TEST(OptimizerDocJson, MissingKeysTakeTheirDefaultsAndComeBackWritten) {
  json stored = minimal_doc();
  // An unknown top-level key and a mis-cased listing key are both ignored.
  stored["later"] = true;
  state_of(stored)["options"] = {minimal_option()};
  state_of(stored)["current"]["Title"] = "ignored";
  const auto doc = qjson::read_text<OptimizerDoc>(stored.dump());
  ASSERT_TRUE(doc) << doc.error().message();
  EXPECT_EQ(doc->next_option, 0u);
  EXPECT_TRUE(doc->measured.empty());
  EXPECT_TRUE(doc->brand_terms.empty());
  EXPECT_EQ(doc->last_publish.get(), nullptr);
  EXPECT_EQ(doc->state.copy, ListingCopy{});
  EXPECT_EQ(doc->state.localize_scope, LocalizeScope::Markets);
  EXPECT_EQ(doc->state.current.title, std::nullopt);
  EXPECT_EQ(doc->state.options[0].reach, 12.6);
  EXPECT_EQ(doc->state.options[0].phrases[0].volume, std::nullopt);

  const json written = to_value(*doc);
  EXPECT_FALSE(written.contains("later"));
  // The fractional figures are written rounded: 12.6 becomes 13 and -0.4 becomes 0.
  EXPECT_EQ(written["state"]["options"][0]["reach"], 13);
  EXPECT_EQ(written["state"]["options"][0]["reachDelta"], 0);
  EXPECT_EQ(written["state"]["lastError"], nullptr);
  // All seven listing keys are written, even though only locale was read.
  EXPECT_EQ(written["state"]["current"].size(), 7u);
  EXPECT_EQ(written["state"]["copy"].dump(),
            R"({"analysis":[],"currentAnalysis":[],"description":null,"promotionalText":null,)"
            R"("publishDescription":false,"publishPromotionalText":false,"rationale":null,)"
            R"("targetPhrases":[]})");
  EXPECT_EQ(written["nextOption"], 0);
  EXPECT_EQ(written["lastPublish"], nullptr);
}

TEST(OptimizerDocJson, AKeyGivenTwiceMakesTheDocumentUnreadable) {
  // Both values of stale are valid, but naming the key twice still rejects the document.
  const auto doc = qjson::read_text<OptimizerDoc>(
      R"({"state":{"projectId":"7","store":"apple","step":"idle","current":{"locale":""},)"
      R"("options":[],"corePhrases":[],"locales":[],"stale":false,"stale":true}})");
  ASSERT_FALSE(doc);
  EXPECT_EQ(doc.error().text, "duplicate field `stale`");
}

TEST(OptimizerDocJson, AFreshDocumentIsIdleWithCounterOne) {
  // A fresh document starts its option counter at 1. It writes projectId as a string, uses an
  // empty current locale and the markets localize scope.
  const json value = to_value(fresh_optimizer_doc(12, quor_core::Store::Apple));
  EXPECT_EQ(value["nextOption"], 1);
  EXPECT_EQ(value["state"]["projectId"], "12");
  EXPECT_EQ(value["state"]["step"], "idle");
  EXPECT_EQ(value["state"]["current"]["locale"], "");
  EXPECT_EQ(value["state"]["localizeScope"], "markets");
}

}  // namespace
}  // namespace engine::workflows::optimizer
