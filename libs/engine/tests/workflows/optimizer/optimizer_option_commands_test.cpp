// The option and choice arms on a seeded document: what each stores, what
// it refuses, and what it announces.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/dispatch/dispatch.h"
#include "engine/workflows/optimizer/option_commands.h"
#include "libs/engine/tests/optimizer_fixture.h"

namespace engine::workflows::optimizer {
namespace {

using quor_core::Listing;
using quor_core::Store;

// Three measured phrases: two measurable, one without a difficulty.
OptimizerDoc measured_doc(Store store) {
  OptimizerDoc doc = fresh_optimizer_doc(1, store);
  // The scoring cases below only add up if the second number of each entry is the phrase's
  // difficulty: focus timer 40, deep work 20, pomodoro none, so pomodoro can never count toward
  // difficulty or reach.
  doc.measured = {{"focus timer", 60, 40, 12, 3},
                  {"deep work", 40, 20, std::nullopt, std::nullopt},
                  {"pomodoro", 80, std::nullopt, 30, std::nullopt}};
  return doc;
}

// Checks that each measured phrase gets one coverage field, that reach sums what the covered
// phrases bring by their field's tier, and that difficulty averages the covered phrases'
// difficulties, falling to 0 when nothing is covered.
TEST(OptionScoring, CoverageTiersGiveReachAndUnmeasuredPhrasesCountForNothing) {
  struct Case {
    std::string name;
    Store store;
    Listing listing;
    std::vector<CoverageField> covered;  // per measured phrase
    // Sum over covered phrases of what each brings; the tier of its field decides the share.
    double reach;
    // Mean difficulty of the covered phrases only; 0 when none is covered.
    double difficulty;
  };
  // Case one: focus timer by title brings 48 and deep work by subtitle 36, so reach is 84, and
  // difficulty is (40 + 20) / 2 = 30. Pomodoro sits in that title yet is None because it has no
  // difficulty. The keyword case gives 24, half of the title's 48, with difficulty 40 alone. On
  // Google, deep work in the short description brings 27 rather than the subtitle's 36. With
  // nothing covered both totals are 0, not a division by zero.
  const std::vector<Case> cases = {
      {"apple title and subtitle: each phrase names its own field",
       Store::Apple,
       {.locale = "en-US", .title = "Focus Timer: Pomodoro", .subtitle = "Deep work"},
       {CoverageField::Title, CoverageField::Subtitle, CoverageField::None},
       48 + 36,
       30},
      {"apple keyword field weighs half",
       Store::Apple,
       {.locale = "en-US", .title = "Focus", .keywords = "timer"},
       {CoverageField::Keywords, CoverageField::None, CoverageField::None},
       24,
       40},
      {"google title",
       Store::Google,
       {.locale = "en-US", .title = "Focus Timer", .short_description = "deep work"},
       {CoverageField::Title, CoverageField::ShortDescription, CoverageField::None},
       48 + 27,
       30},
      {"nothing covered",
       Store::Apple,
       {.locale = "en-US", .title = "Sleep"},
       {CoverageField::None, CoverageField::None, CoverageField::None},
       0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OptimizerDoc doc = measured_doc(c.store);
    const OptionMetrics metrics = option_phrase_metrics(c.store, c.listing, doc.measured);
    // One entry per measured phrase, covered or not, in the measured order, so index i lines up
    // with doc.measured[i].
    ASSERT_EQ(metrics.phrases.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(metrics.phrases[i].covered_by, c.covered[i]) << i;
      EXPECT_EQ(metrics.phrases[i].phrase, doc.measured[i].phrase);
      EXPECT_EQ(metrics.phrases[i].popularity, doc.measured[i].popularity);
    }
    EXPECT_DOUBLE_EQ(metrics.reach, c.reach);
    EXPECT_DOUBLE_EQ(metrics.difficulty, c.difficulty);
  }
}

TEST(OptionScoring, AnOptionTakesTheNextNumberAndComparesWithTheCurrentListing) {
  OptimizerDoc doc = measured_doc(Store::Apple);
  doc.state.current = {.locale = "en-US", .title = "Deep work"};  // reach 36, difficulty 20
  // A stored counter of 0 still yields opt-1 and leaves the counter at 2, so it is treated like 1.
  doc.next_option = 0;
  const ListingOption first = score_listing_option(
      doc, {}, {.locale = "en-US", .title = "Focus Timer for Deep Work and Study"}, std::nullopt,
      "why", false);
  EXPECT_EQ(first.id, "opt-1");
  EXPECT_EQ(first.label, "Option 1");
  EXPECT_EQ(doc.next_option, 2u);
  EXPECT_EQ(first.rationale, "why");
  EXPECT_FALSE(first.recommended);
  EXPECT_FALSE(first.custom);
  // 84 is 48 + 36 as in scoring case one, and the deltas subtract the current listing's reach 36
  // and difficulty 20.
  EXPECT_DOUBLE_EQ(first.reach, 84);
  EXPECT_DOUBLE_EQ(first.reach_delta, 84 - 36);
  EXPECT_DOUBLE_EQ(first.difficulty_delta, 30 - 20);
  // An over-long title is listed as a problem, but the option is still scored and numbered.
  EXPECT_EQ(first.problems, std::vector<std::string>{"title is 35 characters (max 30)"});

  // A given label replaces "Option N" while the number is still used up. The empty listing covers
  // nothing, so difficulty 0 and its delta 0 - 20 = -20.
  const ListingOption second =
      score_listing_option(doc, {}, {.locale = "en-US"}, "Mine", "Custom option", true);
  EXPECT_EQ(second.id, "opt-2");
  EXPECT_EQ(second.label, "Mine");
  EXPECT_DOUBLE_EQ(second.difficulty, 0);
  EXPECT_DOUBLE_EQ(second.difficulty_delta, -20);
  EXPECT_EQ(doc.next_option, 3u);
}

// Seeds a stored document with the fixture's project and checks how each option arm changes it.
class OptionCommands : public testing::OptimizerTest {
 protected:
  // A document with the options opt-1 (recommended) and opt-2, opt-1
  // chosen with "focus timer", and two fresh drafts.
  OptimizerDoc chosen_doc() {
    OptimizerDoc doc = measured_doc(Store::Apple);
    doc.state.project_id = id_;
    doc.state.main_locale = "fr-FR";
    doc.state.step = OptimizerStep::Ready;
    // Counter 1 gives opt-1 and opt-2 and leaves 3, so the next option added becomes opt-3.
    doc.next_option = 1;
    doc.state.options.push_back(score_listing_option(doc, {}, {.locale = "fr-FR", .title = "Focus"},
                                                     std::nullopt, "drafted", false));
    // Set after scoring because score_listing_option leaves recommended false here.
    doc.state.options.back().recommended = true;
    doc.state.options.push_back(score_listing_option(doc, {}, {.locale = "fr-FR", .title = "Timer"},
                                                     std::nullopt, "drafted", false));
    doc.state.chosen_option_id = "opt-1";
    doc.state.core_phrases = {"focus timer"};
    // One Ready and one Pending draft, neither stale, so drafts_stale is false until an arm stales
    // them.
    doc.state.locales = {testing::locale_draft("de-DE", LocaleStatus::Ready),
                         testing::locale_draft("it-IT", LocaleStatus::Pending)};
    return doc;
  }

  // True only when there is at least one draft and every draft is stale; an empty list gives
  // false, so a document without drafts can never pass as staled.
  bool drafts_stale(const OptimizerDoc& doc) {
    for (const LocaleDraft& draft : doc.state.locales) {
      if (!draft.stale) return false;
    }
    return !doc.state.locales.empty();
  }
};

// A refusal leaves the document and its revision alone and announces
// nothing; a success saves once and announces the project twice.
TEST_F(OptionCommands, AddingAnOwnListingMakesACustomOptionInTheMainLocale) {
  struct Case {
    std::string name;
    std::optional<OptimizerDoc> seeded;  // none: the project has no document
    std::optional<std::string> label;
    std::string id;
    std::string label_stored;
    std::string locale;
    OptimizerStep step;
    std::uint32_t next_option;
    std::string country = "us";  // the project's main market
  };
  // A stored document with counter 0 and a step past Idle, to show both are kept as they are.
  OptimizerDoc counter_zero = fresh_optimizer_doc(project_, Store::Apple);
  counter_zero.next_option = 0;
  counter_zero.state.step = OptimizerStep::Chosen;
  // Without a document the step becomes Options and the locale comes from the project's market: us
  // gives en-US, gb gives en-GB. An empty label is stored empty rather than defaulted. A step past
  // Idle is left alone. With a main locale set, it wins over both the market and the listing's own
  // de-DE, and the option is opt-3 with the counter at 4.
  const std::vector<Case> cases = {
      {"never optimised", std::nullopt, std::nullopt, "opt-1", "Option 1", "en-US",
       OptimizerStep::Options, 2},
      {"stored counter 0, not idle", counter_zero, "", "opt-1", "", "en-US", OptimizerStep::Chosen,
       2},
      {"main locale set", chosen_doc(), "Mine", "opt-3", "Mine", "fr-FR", OptimizerStep::Ready, 4},
      // Without a run, the main market's own listing locale.
      {"a British app never optimised", std::nullopt, std::nullopt, "opt-1", "Option 1", "en-GB",
       OptimizerStep::Options, 2, "gb"},
      {"main locale set in a British app", chosen_doc(), "Mine", "opt-3", "Mine", "fr-FR",
       OptimizerStep::Ready, 4, "gb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new project per case, so each case starts from its own revision and document.
    const std::int64_t project = add_project(Store::Apple, c.country);
    if (c.seeded) seed(project, *c.seeded);
    const std::uint64_t before = revision(project);
    // The leading space in the id is accepted, and the listing's de-DE locale is dropped for the
    // main locale.
    ASSERT_TRUE(dispatch(api::OptimizerOptionAdd{
        .project_id = " " + std::to_string(project),
        .listing = {.locale = "de-DE", .title = "Focus Timer", .subtitle = ""},
        .label = c.label}));
    const OptimizerDoc doc = stored_doc(project);
    const ListingOption& added = doc.state.options.back();
    EXPECT_EQ(added.id, c.id);
    EXPECT_EQ(added.label, c.label_stored);
    // Texts are stored as sent; only the locale is replaced.
    EXPECT_EQ(added.listing, (Listing{.locale = c.locale, .title = "Focus Timer", .subtitle = ""}));
    EXPECT_EQ(added.rationale, "Custom option");
    EXPECT_TRUE(added.custom);
    EXPECT_FALSE(added.recommended);
    EXPECT_EQ(doc.state.step, c.step);
    EXPECT_EQ(doc.state.main_locale, c.locale);
    EXPECT_EQ(doc.next_option, c.next_option);
    // One save per success, however the document started.
    EXPECT_EQ(revision(project), before + 1);
    EXPECT_EQ(changed_projects(), std::vector<std::string>(2, std::to_string(project)));
  }
}

// Each of the four arms checks the project id before touching any document.
TEST_F(OptionCommands, EveryArmRefusesABadOrUnknownProjectBeforeWriting) {
  const std::vector<std::function<api::Action(std::string)>> actions = {
      [](std::string id) { return api::OptimizerOptionAdd{.project_id = id, .listing = {}}; },
      [](std::string id) {
        return api::OptimizerOptionUpdate{id, "opt-1", {}};
      },
      [](std::string id) {
        return api::OptimizerOptionRemove{id, "opt-1"};
      },
      [](std::string id) {
        return api::OptimizerChoose{id, "opt-1", {"focus"}};
      },
  };
  for (const auto& action : actions) {
    // A non-numeric id is invalid input quoting the id; a numeric but unknown one is not found.
    EXPECT_EQ(dispatch(action("abc")).error(),
              ApiError::invalid_input("invalid project id \"abc\""));
    EXPECT_EQ(dispatch(action("999")).error(), ApiError::not_found("project", "999"));
  }
  // No refusal announces a project.
  EXPECT_TRUE(changed_projects().empty());
}

TEST_F(OptionCommands, UpdatingRescoresInPlaceAndStalesTheDraftsOfTheChosenOption) {
  struct Case {
    std::string option;
    std::optional<ApiError> refused;
    bool stale;
  };
  // Ids match exactly, so OPT-1 is unknown. Updating opt-2, which is not the chosen option, stales
  // nothing.
  const std::vector<Case> cases = {
      {"opt-9", ApiError::not_found("option", "opt-9"), false},
      {"OPT-1", ApiError::not_found("option", "OPT-1"), false},
      {"opt-2", std::nullopt, false},
      {"opt-1", std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    const OptimizerDoc before = chosen_doc();
    // Reseeded each case, so a case never sees the previous case's write.
    seed(project_, before);
    const std::uint64_t saved = revision(project_);
    const auto updated = dispatch(api::OptimizerOptionUpdate{
        id_, c.option, {.locale = "en-US", .title = "Focus Timer", .subtitle = "Deep work"}});
    const OptimizerDoc after = stored_doc(project_);
    if (c.refused) {
      EXPECT_EQ(updated.error(), *c.refused);
      // A refusal leaves the stored document equal to the seed and the revision unchanged.
      EXPECT_EQ(after, before);
      EXPECT_EQ(revision(project_), saved);
      EXPECT_TRUE(changed_projects().empty());
      continue;
    }
    ASSERT_TRUE(updated);
    // Options keep insertion order, so opt-1 is at 0 and opt-2 at 1.
    const std::size_t at = c.option == "opt-1" ? 0 : 1;
    const ListingOption& old = before.state.options[at];
    const ListingOption& now = after.state.options[at];
    EXPECT_EQ(now.id, old.id);
    EXPECT_EQ(now.label, old.label);
    EXPECT_EQ(now.rationale, old.rationale);
    EXPECT_EQ(now.recommended, old.recommended);
    EXPECT_EQ(now.custom, old.custom);
    // The sent en-US locale is replaced by the main locale fr-FR. The rescoring gives 84, as in
    // scoring case one, because the same title and subtitle are scored on Apple.
    EXPECT_EQ(now.listing.locale, "fr-FR");
    EXPECT_DOUBLE_EQ(now.reach, 84);
    EXPECT_EQ(after.state.options.size(), 2u);
    EXPECT_EQ(after.next_option, before.next_option);
    // Only updating the chosen option marks every draft and the state stale.
    EXPECT_EQ(drafts_stale(after), c.stale);
    EXPECT_EQ(after.state.stale, c.stale);
    // The step stays Ready whichever option is updated.
    EXPECT_EQ(after.state.step, OptimizerStep::Ready);
    EXPECT_EQ(changed_projects().size(), 2u);
  }
}

TEST_F(OptionCommands, RemovingTheChosenOptionTakesTheChoiceBack) {
  struct Case {
    std::string option;
    std::vector<std::string> left;
    std::optional<std::string> chosen;
    OptimizerStep step;
  };
  // An unknown id is no error and still saves. Removing the chosen option clears the choice and
  // sends the step back to Options, while the core phrases and drafts stay as they were.
  const std::vector<Case> cases = {
      {"opt-9", {"opt-1", "opt-2"}, "opt-1", OptimizerStep::Ready},
      {"opt-2", {"opt-1"}, "opt-1", OptimizerStep::Ready},
      {"opt-1", {"opt-2"}, std::nullopt, OptimizerStep::Options},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    const OptimizerDoc before = chosen_doc();
    seed(project_, before);
    const std::uint64_t saved = revision(project_);
    ASSERT_TRUE(dispatch(api::OptimizerOptionRemove{id_, c.option}));
    const OptimizerDoc after = stored_doc(project_);
    std::vector<std::string> left;
    for (const ListingOption& option : after.state.options) left.push_back(option.id);
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(after.state.chosen_option_id, c.chosen);
    EXPECT_EQ(after.state.step, c.step);
    EXPECT_EQ(after.state.core_phrases, before.state.core_phrases);
    EXPECT_EQ(after.state.locales, before.state.locales);
    // Every removal, even one that removes nothing, saves exactly once.
    EXPECT_EQ(revision(project_), saved + 1);
    EXPECT_EQ(changed_projects().size(), 2u);
  }
}

TEST_F(OptionCommands, ChoosingStoresTheNormalisedCorePhrasesAndStalesTheDraftsWhenItChanged) {
  struct Case {
    std::string name;
    std::string option;
    std::vector<std::string> phrases;
    std::vector<std::string> stored;
    bool stale;
  };
  // Normalising trims, collapses inner runs of spaces, lowercases and drops empty phrases, but
  // keeps duplicates. Choosing the same option with the same phrases leaves the drafts fresh;
  // other phrases or another option stale them.
  const std::vector<Case> cases = {
      {"same choice", "opt-1", {" Focus   TIMER "}, {"focus timer"}, false},
      {"other phrases",
       "opt-1",
       {"  Habit   Tracker ", "", "habit tracker"},
       {"habit tracker", "habit tracker"},
       true},
      {"other option", "opt-2", {"focus timer"}, {"focus timer"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seed(project_, chosen_doc());
    ASSERT_TRUE(dispatch(api::OptimizerChoose{id_, c.option, c.phrases}));
    const OptimizerDoc after = stored_doc(project_);
    EXPECT_EQ(after.state.chosen_option_id, c.option);
    EXPECT_EQ(after.state.core_phrases, c.stored);
    // Choosing sets the step to Chosen even from Ready.
    EXPECT_EQ(after.state.step, OptimizerStep::Chosen);
    EXPECT_EQ(drafts_stale(after), c.stale);
    // The state itself is never left stale by a choice, even when its drafts are.
    EXPECT_FALSE(after.state.stale);
    EXPECT_EQ(changed_projects(), std::vector<std::string>(2, id_));
  }
}

TEST_F(OptionCommands, ChoosingRefusesAWrongCountBeforeTheDocumentAndAnUnknownOption) {
  struct Case {
    std::string project;
    std::string option;
    std::vector<std::string> phrases;
    ApiError refused;
  };
  // The range is counted after blank phrases are dropped.
  const ApiError count = ApiError::invalid_input("pick between 1 and 4 core phrases");
  // The first two cases name the unknown project 999 yet get the count error, so the count is
  // checked before the project is loaded. " " and "" normalise to nothing, leaving zero phrases.
  const std::vector<Case> cases = {
      {"999", "opt-1", {"a", "b", "c", "d", "e"}, count},
      {"999", "opt-1", {" ", ""}, count},
      {id_, "opt-1", {}, count},
      {id_, "opt-3", {"a"}, ApiError::not_found("option", "opt-3")},
  };
  // Seeded once; no refused choice may write, so the revision must still match afterwards.
  seed(project_, chosen_doc());
  const std::uint64_t saved = revision(project_);
  for (const Case& c : cases) {
    EXPECT_EQ(dispatch(api::OptimizerChoose{c.project, c.option, c.phrases}).error(), c.refused);
  }
  EXPECT_EQ(revision(project_), saved);
  EXPECT_TRUE(changed_projects().empty());
}

}  // namespace
}  // namespace engine::workflows::optimizer
