// The optimizer as the page and the bridge read it, and the optimizer
// export's JSON document.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/commands/command_table.h"
#include "engine/views/optimizer_view.h"
#include "engine/workflows/optimizer/copy_analysis.h"
#include "libs/engine/tests/api_decl_json.h"
#include "libs/engine/tests/optimizer_fixture.h"

namespace engine::workflows::optimizer {
namespace {

using ai::tasks::LocaleCandidate;
using quor_core::Listing;
using quor_core::Store;
using views::get_optimizer;
using views::locale_metrics;

// Shorthand for an absent optional member in candidate and measured-phrase initialisers.
constexpr auto kNone = std::nullopt;

// A candidate with a volume and a difficulty; its other members stay fixed.
LocaleCandidate measured(std::string phrase, std::uint8_t volume, std::uint8_t difficulty) {
  return {std::move(phrase), volume, difficulty, kNone, 40, false};
}

// A candidate with no measured figures.
LocaleCandidate unmeasured(std::string phrase) {
  return {std::move(phrase), kNone, kNone, kNone, kNone, false};
}

// Starts from the fixture's draft for the listing's locale and status, then puts in the given
// listing and all the candidates under one "core" group.
LocaleDraft draft_of(Listing listing, std::vector<LocaleCandidate> candidates,
                     LocaleStatus status = LocaleStatus::Ready) {
  LocaleDraft draft = testing::locale_draft(listing.locale, status);
  draft.listing = std::move(listing);
  draft.candidates = {{"core", std::move(candidates)}};
  return draft;
}

// In the fourth case the delta of 43 is 62.5 − 20 rounded, and changes add changed fields to added
// and removed entries, 2 + 1 + 1 = 4; a subtitle the draft leaves empty is not a change. The new
// it-IT locale has no live listing, so current stays empty, and title, subtitle and two added
// entries make 4. On Google Play, subtitle and keywords are not compared, leaving 2.
TEST(LocaleMetricsOfADraft, CompareTheDraftWithTheLiveListingOfItsLocale) {
  struct Case {
    std::string name;
    Store store;
    LocaleDraft draft;
    std::vector<Listing> live;
    LocaleMetrics expected;
  };
  // Its locale is lower case with a trailing blank, so each draft finds it only through a locale
  // match that ignores case and surrounding blanks.
  const Listing live_fr{.locale = "fr-fr ",
                        .title = "Minuteur",
                        .subtitle = "Travail  PROFOND",
                        .keywords = "editor,photo"};
  // The second case counts nothing: surrounding and doubled blanks and letter case are ignored,
  // keyword entries compare as sets that ignore case and skip empty entries, and a blank
  // promotional text equals none. A pending draft only looks up its live listing.
  const std::vector<Case> cases = {
      {"pending: the live listing only",
       Store::Apple,
       draft_of({.locale = "fr-FR", .title = "Autre"}, {measured("autre", 50, 30)},
                LocaleStatus::Pending),
       {live_fr},
       {.current = live_fr}},
      {"blank, white space and letter case are no change; keyword entries as sets",
       Store::Apple,
       draft_of({.locale = "FR-fr",
                 .title = " minuteur ",
                 .subtitle = "travail profond",
                 .keywords = "Photo, editor,,EDITOR",
                 .promotional_text = " "},
                {}),
       {{.locale = "de-DE", .title = "Other"}, live_fr},
       {.current = live_fr}},
      {"a new locale counts what it fills; a measured phrase counts once",
       Store::Apple,
       draft_of({.locale = "it-IT",
                 .title = "Timer Focus",
                 .subtitle = "Lavoro",
                 .keywords = "zeta, alfa,alfa",
                 .description = "not compared on the App Store"},
                {measured("timer focus", 50, 30), unmeasured("lavoro"),
                 measured("timer focus", 90, 0), measured("Timer Focus", 50, 30)}),
       {live_fr},
       {.reach = 85,
        .current_reach = 0,
        .reach_delta = 85,
        .changes = 4,
        .changed_fields = {"title", "subtitle"},
        .keywords_added = {"alfa", "zeta"}}},
      {"changed fields and entries against the live listing, reach over its phrases",
       Store::Apple,
       draft_of({.locale = "fr-FR",
                 .title = "Minuteur Focus",
                 .keywords = "photo,chrono",
                 .promotional_text = "Essayez"},
                {measured("minuteur focus", 50, 30), measured("minuteur", 20, 0)}),
       {live_fr},
       {.current = live_fr,
        .reach = 62.5,
        .current_reach = 20,
        .reach_delta = 43,
        .changes = 4,
        .changed_fields = {"title", "promotional_text"},
        .keywords_added = {"chrono"},
        .keywords_removed = {"editor"}}},
      {"Google Play compares its own fields and never keyword entries",
       Store::Google,
       draft_of({.locale = "fr-FR",
                 .title = "Minuteur",
                 .subtitle = "Autre",
                 .keywords = "a,b",
                 .short_description = "Court",
                 .description = "Long"},
                {unmeasured("minuteur")}),
       {live_fr},
       {.current = live_fr, .changes = 2, .changed_fields = {"short_description", "description"}}},
  };
  // Labels any failure with the case's name.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(locale_metrics(c.store, c.draft, c.live), c.expected);
  }
}

class OptimizerView : public testing::OptimizerTest {
 protected:
  // Reads the state the way the page does, passing the project id as the decimal text the API
  // takes.
  std::expected<OptimizerState, ApiError> view(std::int64_t project) {
    return get_optimizer(*engine_, std::to_string(project));
  }
};

TEST_F(OptimizerView, ANeverOptimisedProjectShowsTheLiveListingOfItsMainMarket) {
  struct Case {
    std::string name;
    std::vector<Listing> live;
    Listing current;
  };
  const Listing us{.locale = "en-us",
                   .title = "Focus",
                   .description = "Focus timer for deep work",
                   .promotional_text = " "};
  const Listing de{.locale = "de-DE", .title = "Fokus"};
  // The main market's locale is matched against the live listings regardless of letter case; with
  // no match the first live listing is used, and with none the current listing stays empty.
  const std::vector<Case> cases = {
      {"no live listing", {}, {}},
      {"the main market's locale, in any letter case", {de, us}, us},
      {"else the first", {{.locale = "fr-FR", .title = "Minuteur"}, de}, de},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh project for each case, so listings stored for one case cannot reach the next.
    const std::int64_t project = add_project(Store::Apple);
    for (const Listing& listing : c.live) store_listing(project, listing);
    const OptimizerState state = view(project).value();
    OptimizerState expected = fresh_optimizer_doc(project, Store::Apple).state;
    expected.current = c.current;
    // Only the description is analysed, with no target phrases; the blank promotional text of the
    // us listing yields no analysis entry.
    if (c.current.description) {
      expected.copy.current_analysis = {
          analyze_copy_field(Store::Apple, CopyField::Description, *c.current.description, {})};
    }
    EXPECT_EQ(state, expected);
    // Reading leaves the stored revision at 0.
    EXPECT_EQ(revision(project), 0u);
  }

  // A main market outside the known list is invalid input, a numeric id with no project is not
  // found, and a non-numeric id is invalid.
  const std::int64_t unknown_market = add_project(Store::Apple, "zz");
  EXPECT_EQ(view(unknown_market).error(), ApiError::invalid_input("unknown market \"zz\""));
  EXPECT_EQ(view(999).error(), ApiError::not_found("project", "999"));
  EXPECT_EQ(get_optimizer(*engine_, "p1").error(),
            ApiError::invalid_input("invalid project id \"p1\""));
}

// One document in every step: what is stored comes back as stored, what
// depends on the live listings and the measured phrases is computed, and
// only an idle optimizer with an empty current listing takes the live one.
TEST_F(OptimizerView, EveryStepShowsTheStoredStateWithTheComputedMembers) {
  const Listing live_us{.locale = "en-US",
                        .title = "Focus",
                        .description = "Old focus timer text",
                        .promotional_text = "Try it"};
  store_listing(project_, live_us);
  // The trailing blanks of this subtitle must not make the draft's "Travail" count as a change.
  store_listing(project_, {.locale = "fr-FR", .title = "Minuteur", .subtitle = "travail  "});

  // The stored document; its metrics and copy analysis hold values that the view must replace.
  OptimizerDoc doc = fresh_optimizer_doc(project_, Store::Apple);
  doc.measured = {{"focus timer", 60, 40, 70, 3}, {"deep work", 40, 20, 40, kNone}};
  doc.state.main_locale = "en-US";
  doc.state.main_market = "us";
  doc.state.options.push_back({.id = "opt-1", .label = "Option 1", .reach = 12});
  doc.state.chosen_option_id = "opt-1";
  doc.state.core_phrases = {"focus timer"};
  doc.state.locales = {draft_of({.locale = "fr-FR",
                                 .title = "Minuteur Focus",
                                 .subtitle = "Travail",
                                 .keywords = "minuteur,chrono"},
                                {measured("minuteur focus", 50, 30), unmeasured("chrono")}),
                       draft_of({.locale = "it-IT"}, {}, LocaleStatus::Pending)};
  doc.state.locales[0].metrics.changes = 99;  // stored metrics mean nothing
  doc.state.copy.description = "Focus timer for deep work.";
  doc.state.copy.promotional_text = "  ";
  doc.state.copy.analysis = {{.field = CopyField::Description, .chars = 999}};
  doc.state.rationale = "why";
  doc.state.last_error = OptimizerRunError{OptimizerRunKind::More, "no", "2025-01-01T00:00:00Z"};
  doc.state.failed_locales = {{"de-DE", "timed out"}};

  // The core phrases become the copy's target phrases.
  const std::vector<std::string> targets = {"focus timer"};
  // Stored members stay as they are; only the computed ones are replaced.
  OptimizerState computed = doc.state;
  // Only the title changed, both entries are new because the live listing has none, giving 3
  // changes, and 42.5 against 0 gives a delta of 43.
  computed.locales[0].metrics = {
      .current = Listing{.locale = "fr-FR", .title = "Minuteur", .subtitle = "travail  "},
      .reach = 42.5,
      .current_reach = 0,
      .reach_delta = 43,
      .changes = 3,
      .changed_fields = {"title"},
      .keywords_added = {"chrono", "minuteur"}};
  // The pending it-IT draft gets empty metrics.
  computed.locales[1].metrics = {};
  computed.copy.target_phrases = targets;
  // Recomputed from the stored description, which drops the stored figure 999; the blank
  // promotional text gets no entry.
  computed.copy.analysis = {analyze_copy_field(Store::Apple, CopyField::Description,
                                               "Focus timer for deep work.", targets)};
  // Outside the idle step the current analysis stays empty.
  computed.copy.current_analysis = {};

  for (const OptimizerStep step :
       {OptimizerStep::Idle, OptimizerStep::Scouting, OptimizerStep::Options, OptimizerStep::Chosen,
        OptimizerStep::Localizing, OptimizerStep::Ready}) {
    SCOPED_TRACE(static_cast<int>(step));
    doc.state.step = step;
    seed(project_, doc);
    OptimizerState expected = computed;
    expected.step = step;
    // Only idle, with an empty stored current listing, takes the live en-US listing and analyses
    // both of its copy fields against the targets.
    if (step == OptimizerStep::Idle) {
      expected.current = live_us;
      expected.copy.current_analysis = {
          analyze_copy_field(Store::Apple, CopyField::Description, "Old focus timer text", targets),
          analyze_copy_field(Store::Apple, CopyField::PromotionalText, "Try it", targets)};
    }
    EXPECT_EQ(view(project_).value(), expected);
    EXPECT_EQ(stored_doc(project_), doc);  // the read writes nothing
  }

  // A current listing that holds anything stays as it is, even idle.
  doc.state.step = OptimizerStep::Idle;
  // A locale alone is enough for the current listing to count as holding something.
  doc.state.current = {.locale = "en-US"};
  seed(project_, doc);
  EXPECT_EQ(view(project_)->current, doc.state.current);
}

TEST_F(OptimizerView, ThePageGetsTheMembersInDeclarationOrderAndTheBridgeTheStoredForm) {
  OptimizerDoc doc = fresh_optimizer_doc(project_, Store::Google);
  doc.state.options.push_back({.id = "opt-1", .reach = 12.5, .reach_delta = -12.5});
  doc.state.copy.description = "Sleep sounds";
  doc.state.copy.target_phrases = {"sleep", "rain", "noise"};
  doc.state.locales = {draft_of({.locale = "de-DE", .title = "Schlaf"}, {})};
  seed(project_, doc);
  const OptimizerState state = view(project_).value();
  // The stored form, with members in declaration order, which both callers must reproduce.
  const nlohmann::json stored_form = to_value(state);
  EXPECT_TRUE(api::matches_declaration("OptimizerState", stored_form));

  const commands::Command& command = *commands::find_page_command("get_optimizer");
  commands::CommandArgs args;
  args.set("projectId", id_);
  // A default Caller gets the page's JSON as text.
  const auto page = commands::run_command(*engine_, command, args, commands::Caller{});
  const std::string& text = std::get<JsonText>(page.value()).text;
  EXPECT_EQ(nlohmann::json::parse(text), stored_form);
  // Members start in declaration order: projectId, store, step.
  EXPECT_TRUE(text.starts_with(R"({"projectId":")" + id_ + R"(","store":"google","step":"idle",)"))
      << text;
  // Reach 12.5 and delta −12.5 are written as whole numbers rounded away from zero, 13 and −13,
  // and an unset difficulty is written as 0.
  EXPECT_NE(text.find(R"("reach":13,"difficulty":0,"reachDelta":-13,)"), std::string::npos);
  // Coverage is written as a percentage with one decimal.
  EXPECT_NE(text.find(R"("coveragePct":33.3,)"), std::string::npos);

  // An agent caller gets the JSON value itself, identical to the stored form.
  const auto bridge = commands::run_command(*engine_, command, args, {.agent = true, .stop = {}});
  EXPECT_EQ(std::get<nlohmann::json>(bridge.value()).dump(), stored_form.dump());
}

TEST(OptimizerExport, ANeverUsedOptimizerExportsTheEmptyStateIndented) {
  // Indented by two spaces; absent members are written as null, and the empty current listing
  // keeps an empty locale string.
  EXPECT_EQ(optimizer_export_json(fresh_optimizer_doc(12, Store::Apple).state).value(),
            R"({
  "projectId": "12",
  "store": "apple",
  "step": "idle",
  "mainLocale": null,
  "mainMarket": null,
  "current": {
    "locale": "",
    "title": null,
    "subtitle": null,
    "keywords": null,
    "shortDescription": null,
    "description": null,
    "promotionalText": null
  },
  "options": [],
  "chosenOptionId": null,
  "corePhrases": [],
  "locales": [],
  "stale": false,
  "lastPublishedAt": null,
  "lastPublishedVersion": null,
  "rationale": null,
  "copy": {
    "description": null,
    "promotionalText": null,
    "publishDescription": false,
    "publishPromotionalText": false,
    "targetPhrases": [],
    "rationale": null,
    "analysis": [],
    "currentAnalysis": []
  },
  "lastError": null,
  "failedLocales": [],
  "localizeScope": "markets"
})");
}

TEST(OptimizerExport, WritesStoredFiguresRoundedAndTextsEscapedOnlyWhereJsonNeedsIt) {
  OptimizerState state = fresh_optimizer_doc(3, Store::Google).state;
  // The quote, newline, tab and the control byte 0x01 need escaping; é and ☕ are written as they
  // are.
  state.current = {.locale = "fr-FR", .title = "Caf\u00e9 \"\u2615\"\n\t\x01"};
  // Reach 1234.5 rounds to 1235 and difficulty −2.5 to −3, while a NaN reach is written as 0.
  state.options = {{.id = "a", .reach = 1234.5, .difficulty = -2.5},
                   {.id = "b", .reach = std::numeric_limits<double>::quiet_NaN()}};
  // Coverage 1 is written as 100.0 percent, and densities keep one decimal: 2.25 becomes 2.3 and 0
  // becomes 0.0.
  state.copy.analysis = {{.field = CopyField::Description,
                          .coverage = 1,
                          .phrases = {{"x", 1, 2.25, false}, {"y", 0, 0, false}}}};
  state.locales = {draft_of({.locale = "de-DE"}, {})};  // metrics as stored: empty
  // The export writes the state as given, so the draft's empty metrics come out with null members
  // and are not recomputed.
  const std::string text = optimizer_export_json(state).value();
  for (const std::string_view part :
       {R"("title": "Café \"☕\"\n\t\u0001",)", R"("reach": 1235,)", R"("difficulty": -3,)",
        R"("reach": 0,)", R"("coveragePct": 100.0,)", R"("density": 2.3,)", R"("density": 0.0,)",
        "\"metrics\": {\n        \"current\": null,\n        \"reach\": null,"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
  }
  // A byte that is not valid UTF-8 makes the export fail with invalid input instead of writing the
  // text.
  state.current.title = "\xff";
  EXPECT_EQ(optimizer_export_json(state).error().code, ErrorCode::InvalidInput);
}

}  // namespace
}  // namespace engine::workflows::optimizer
