// The locale draft arms, the clear and the copy edit on a seeded document.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/dispatch/dispatch.h"
#include "engine/workflows/optimizer/copy_analysis.h"
#include "engine/workflows/optimizer/locale_commands.h"
#include "libs/engine/tests/optimizer_fixture.h"

namespace engine::workflows::optimizer {
namespace {

using quor_core::Listing;
using quor_core::Store;

// drafted_doc gives every case the same starting document. The first fr-FR group holds a picked
// "minuteur" and three unpicked options that either differ from "chrono" only in case or repeat
// it, which lets the pick test show exact-case matching across all duplicates.
class LocaleCommands : public testing::OptimizerTest {
 protected:
  // Drafts fr-FR (ready, with candidates) and it-IT (pending).
  OptimizerDoc drafted_doc() {
    OptimizerDoc doc = fresh_optimizer_doc(project_, Store::Apple);
    doc.state.step = OptimizerStep::Ready;
    LocaleDraft fr = testing::locale_draft("fr-FR", LocaleStatus::Ready);
    fr.listing.title = "Minuteur";
    fr.listing.subtitle = "Travail";
    // Option fields run phrase, volume, difficulty, rank, score, picked, as the draft JSON test
    // shows; the second group is checked to stay untouched by a pick in the first.
    fr.candidates = {{"Focus Timer",
                      {{"minuteur", 50, 30, std::nullopt, 40, true},
                       {"Chrono", 20, 10, std::nullopt, std::nullopt, false},
                       {"chrono", 20, 10, std::nullopt, std::nullopt, false},
                       {"chrono", 20, 10, std::nullopt, std::nullopt, false}}},
                     {"deep work", {{"travail", 40, 20, std::nullopt, 30, true}}}};
    // fr-FR sits at index 0 and it-IT at index 1; the tests below index the locales by these
    // positions.
    doc.state.locales = {fr, testing::locale_draft("it-IT", LocaleStatus::Pending)};
    return doc;
  }
};

// Absent members keep the draft's value, blank ones ("  " or "") clear it, and other text is taken
// untrimmed. Here the title clears, the subtitle stays "Travail", and the keywords keep their
// surrounding spaces.
TEST(ListingPatchMerge, AbsentKeepsBlankClearsTextIsTakenAsSent) {
  const Listing draft{.locale = "fr-FR", .title = "Minuteur", .subtitle = "Travail"};
  const Listing merged = merge_listing_patch(
      {.title = "  ", .keywords = " chrono, minuteur ", .description = ""}, draft);
  EXPECT_EQ(merged,
            (Listing{.locale = "fr-FR", .subtitle = "Travail", .keywords = " chrono, minuteur "}));
}

// The locale is matched ignoring letter case but not spaces or missing parts, so "fr-FR " and "fr"
// are refused as unknown locales.
TEST_F(LocaleCommands, SettingTextsEditsTheDraftOfTheLocaleInAnyLetterCase) {
  struct Case {
    std::string locale;
    std::optional<ApiError> refused;
    // Index, in drafted_doc's locales, of the draft that the locale names.
    std::size_t at = 0;
  };
  const std::vector<Case> cases = {
      {"FR-fr", std::nullopt, 0},
      {"it-it", std::nullopt, 1},
      {"fr-FR ", ApiError::not_found("locale", "fr-FR ")},
      {"fr", ApiError::not_found("locale", "fr")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    // Each case reseeds from drafted_doc so that the edits of earlier cases never leak into later
    // ones.
    const OptimizerDoc before = drafted_doc();
    seed(project_, before);
    const std::uint64_t saved = revision(project_);
    const auto set = dispatch(api::OptimizerLocaleSet{id_, c.locale, {.title = " Chrono "}});
    const OptimizerDoc after = stored_doc(project_);
    // A refused edit must leave the stored document, its revision and the change notifications
    // exactly as seeded.
    if (c.refused) {
      EXPECT_EQ(set.error(), *c.refused);
      EXPECT_EQ(after, before);
      EXPECT_EQ(revision(project_), saved);
      EXPECT_TRUE(changed_projects().empty());
      continue;
    }
    ASSERT_TRUE(set);
    const LocaleDraft& draft = after.state.locales[c.at];
    Listing expected = before.state.locales[c.at].listing;
    // Only the title changes, and it is stored as sent, surrounding spaces included.
    expected.title = " Chrono ";
    EXPECT_EQ(draft.listing, expected);
    // A text edit marks the draft Edited and not stale, leaves the other locale and the Ready step
    // alone, and reports the project twice.
    EXPECT_EQ(draft.status, LocaleStatus::Edited);
    EXPECT_FALSE(draft.stale);
    EXPECT_EQ(after.state.locales[1 - c.at], before.state.locales[1 - c.at]);
    EXPECT_EQ(after.state.step, OptimizerStep::Ready);
    EXPECT_EQ(changed_projects(), std::vector<std::string>(2, id_));
  }
}

// The core phrase is matched ignoring case, but the candidate phrase is matched exactly and every
// exact copy is picked. "chrono" picks options two and three and unpicks "minuteur", leaving
// "Chrono" unpicked, while "CHRONO" finds nothing. "focus" is no prefix match, and it-IT, having
// no candidate groups, has no "focus timer".
TEST_F(LocaleCommands, PickingACandidateRewritesThePicksOfItsGroupAndStalesTheDraft) {
  struct Case {
    std::string locale;
    std::string keyword;
    std::string phrase;
    std::optional<ApiError> refused;
    // Expected picked flags of the first group, in option order.
    std::vector<bool> picked{};  // of the first group
  };
  const std::vector<Case> cases = {
      {"fr-fr", "focus timer", "chrono", std::nullopt, {false, false, true, true}},
      {"fr-FR", "FOCUS TIMER", "minuteur", std::nullopt, {true, false, false, false}},
      {"fr-FR", "Focus Timer", "CHRONO", ApiError::not_found("candidate", "CHRONO")},
      {"fr-FR", "focus", "chrono", ApiError::not_found("core phrase", "focus")},
      {"it-IT", "focus timer", "chrono", ApiError::not_found("core phrase", "focus timer")},
      {"de-DE", "focus timer", "chrono", ApiError::not_found("locale", "de-DE")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale + " " + c.keyword + " " + c.phrase);
    const OptimizerDoc before = drafted_doc();
    seed(project_, before);
    const std::uint64_t saved = revision(project_);
    const auto picked = dispatch(api::OptimizerLocalePick{id_, c.locale, c.keyword, c.phrase});
    const OptimizerDoc after = stored_doc(project_);
    if (c.refused) {
      EXPECT_EQ(picked.error(), *c.refused);
      EXPECT_EQ(revision(project_), saved);
      EXPECT_TRUE(changed_projects().empty());
      continue;
    }
    ASSERT_TRUE(picked);
    const LocaleDraft& draft = after.state.locales[0];
    std::vector<bool> flags;
    for (const auto& candidate : draft.candidates[0].options) flags.push_back(candidate.picked);
    EXPECT_EQ(flags, c.picked);
    EXPECT_EQ(draft.candidates[1], before.state.locales[0].candidates[1]);
    // A pick stales the draft but leaves its listing and its Ready status as they were.
    EXPECT_TRUE(draft.stale);
    EXPECT_EQ(draft.listing, before.state.locales[0].listing);
    EXPECT_EQ(draft.status, LocaleStatus::Ready);
    EXPECT_EQ(changed_projects(), std::vector<std::string>(2, id_));
  }
}

// Clearing deletes the document outright, dropping the revision to 0. A second clear, and a clear
// of an id with no seeded document, both succeed and report that project, while "0" is refused as
// an invalid id.
TEST_F(LocaleCommands, ClearingDeletesTheDocumentAndTheNextEditStartsAfresh) {
  OptimizerDoc doc = drafted_doc();
  // A counter past 1, so that the "opt-1" id below shows the new document starts its option
  // numbering over.
  doc.next_option = 7;
  seed(project_, doc);
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(dispatch(api::OptimizerClear{id_}));
    EXPECT_EQ(revision(project_), 0u);
    EXPECT_EQ(changed_projects(), std::vector<std::string>{id_});
  }
  ASSERT_TRUE(dispatch(api::OptimizerClear{"999"}));
  EXPECT_EQ(changed_projects(), std::vector<std::string>{"999"});
  EXPECT_EQ(dispatch(api::OptimizerClear{"0"}).error(),
            ApiError::invalid_input("invalid project id \"0\""));

  // The first edit after clearing builds a fresh document: no locales, first option "opt-1",
  // revision 1.
  ASSERT_TRUE(dispatch(api::OptimizerOptionAdd{.project_id = id_, .listing = {.locale = "x"}}));
  const OptimizerDoc after = stored_doc(project_);
  EXPECT_EQ(after.state.options.at(0).id, "opt-1");
  EXPECT_TRUE(after.state.locales.empty());
  EXPECT_EQ(revision(project_), 1u);
}

// edit runs one copy edit from scratch: it makes a new project of the given store, seeds a copy,
// fills the project id into the action, and reads the copy back afterwards.
class CopyCommand : public testing::OptimizerTest {
 protected:
  // The outcome of the edit on a project of the store whose copy holds a
  // description, "old promo", target phrases and an analysis.
  struct Outcome {
    std::expected<void, ApiError> result;
    ListingCopy before;
    ListingCopy after;
    bool saved = false;
  };

  Outcome edit(Store store, api::OptimizerCopySet action) {
    const std::int64_t project = add_project(store);
    OptimizerDoc doc = fresh_optimizer_doc(project, store);
    doc.state.copy.description = "Old description";
    doc.state.copy.promotional_text = "old promo";
    doc.state.copy.target_phrases = {"focus"};
    doc.state.copy.rationale = "kept";
    doc.state.copy.analysis = {{.field = CopyField::Description, .chars = 15}};
    seed(project, doc);
    action.project_id = std::to_string(project);
    // The copy before is taken from the seeded document rather than read back, so it is exactly
    // what was seeded.
    Outcome outcome{dispatch(std::move(action)), doc.state.copy, {}, false};
    outcome.after = stored_doc(project).state.copy;
    // Judged by the revision alone: the tests expect exactly 2 after an accepted edit and any
    // other value after a refused one.
    outcome.saved = revision(project) == 2;
    // Checked here so that every case asserts it: two project notifications after an accepted
    // edit, none after a refused one.
    EXPECT_EQ(changed_projects().size(), outcome.result ? 2u : 0u);
    return outcome;
  }
};

// Each case dispatches one edit and compares the stored copy with the seeded one as changed by
// expected. The rationale and analysis, which no expected touches, must therefore survive every
// edit.
TEST_F(CopyCommand, StoresTheSentMembersAndKeepsTheOthers) {
  struct Case {
    std::string name;
    Store store;
    api::OptimizerCopySet action;
    std::function<void(ListingCopy&)> expected;  // applied to the copy before
  };
  const std::string at_limit(4000, 'a');
  std::vector<std::string> phrases = {"Sleep  Sounds", "sleep sounds", " "};
  // Adds "phrase a" through "phrase i", nine more, so the list overflows the eight-phrase limit.
  for (char c = 'a'; c < 'a' + 9; ++c) phrases.push_back(std::string("phrase ") + c);
  // An explicit empty phrase list clears the phrases, while leaving the member unset keeps them; a
  // description of exactly 4000 characters is accepted on Google Play.
  const std::vector<Case> cases = {
      {"nothing sent", Store::Apple, {}, [](ListingCopy&) {}},
      {"texts trimmed, flags set",
       Store::Apple,
       {.project_id = "",
        .description = "  New description \n",
        .promotional_text = " Promo ",
        .publish_description = true,
        .publish_promotional_text = true},
       [](ListingCopy& copy) {
         // Surrounding whitespace, the newline included, is trimmed from each sent text.
         copy.description = "New description";
         copy.promotional_text = "Promo";
         copy.publish_description = copy.publish_promotional_text = true;
       }},
      {"blank texts clear",
       Store::Apple,
       {.project_id = "", .description = " \t", .promotional_text = ""},
       [](ListingCopy& copy) { copy.description = copy.promotional_text = std::nullopt; }},
      {"4000 characters",
       Store::Google,
       {.project_id = "", .description = at_limit},
       [&](ListingCopy& copy) { copy.description = at_limit; }},
      {"google: blank promotional text and flag false",
       Store::Google,
       {.project_id = "", .promotional_text = " ", .publish_promotional_text = false},
       [](ListingCopy& copy) { copy.promotional_text = std::nullopt; }},
      {"target phrases normalised, deduplicated, eight kept",
       Store::Apple,
       {.project_id = "", .target_phrases = phrases},
       [](ListingCopy& copy) {
         // "Sleep  Sounds" becomes "sleep sounds", its duplicate and the blank entry drop, and of
         // "phrase a" to "phrase i" only a to g fit after it.
         copy.target_phrases = {"sleep sounds", "phrase a", "phrase b", "phrase c",
                                "phrase d",     "phrase e", "phrase f", "phrase g"};
       }},
      {"no target phrases",
       Store::Apple,
       {.project_id = "", .target_phrases = std::vector<std::string>{}},
       [](ListingCopy& copy) { copy.target_phrases.clear(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = edit(c.store, c.action);
    ASSERT_TRUE(outcome.result) << outcome.result.error().message;
    ListingCopy expected = outcome.before;
    c.expected(expected);
    EXPECT_EQ(outcome.after, expected);
    EXPECT_TRUE(outcome.saved);
  }
}

// Over-limit counts include what trimming would remove, so 4000 characters plus two spaces are
// reported as 4002. Each refusal leaves the copy unchanged even when other members, such as
// "fine", are valid. Google refuses both a promotional text and a request to publish one, each
// with its own message.
TEST_F(CopyCommand, RefusesWhatTheStoreLacksAndTextsOverTheLimitWithoutSavingAnything) {
  struct Case {
    Store store;
    api::OptimizerCopySet action;
    std::string message;
  };
  const std::string over(4000, 'a');
  const std::vector<Case> cases = {
      {Store::Apple,
       {.project_id = "", .description = over + "  ", .publish_description = true},
       "the description is 4002 characters (max 4000)"},
      {Store::Google,
       {.project_id = "", .description = over + "b"},
       "the full description is 4001 characters (max 4000)"},
      {Store::Apple,
       {.project_id = "", .description = "fine", .promotional_text = std::string(171, 'p')},
       "the promotional text is 171 characters (max 170)"},
      {Store::Google,
       {.project_id = "", .promotional_text = "Sale"},
       "Google listings have no promotional text"},
      {Store::Google,
       {.project_id = "", .description = "fine", .publish_promotional_text = true},
       "Google Play listings have no promotional text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const Outcome outcome = edit(c.store, c.action);
    EXPECT_EQ(outcome.result.error(), ApiError::invalid_input(c.message));
    EXPECT_EQ(outcome.after, outcome.before);
    EXPECT_FALSE(outcome.saved);
  }
  // An id that does not read as a project number is refused as invalid input.
  EXPECT_EQ(dispatch(api::OptimizerCopySet{.project_id = "x1"}).error(),
            ApiError::invalid_input("invalid project id \"x1\""));
}

}  // namespace
}  // namespace engine::workflows::optimizer
