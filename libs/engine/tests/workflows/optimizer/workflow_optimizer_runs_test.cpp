// The optimizer's runs as the job runner runs them: queued by their action,
// claimed, and run on the fake store with a scripted agent; and the planning
// and estimate of a localisation.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/commands/command_table.h"
#include "engine/dispatch/dispatch.h"
#include "engine/jobs/job_ctx.h"
#include "engine/jobs/job_task_json.h"
#include "engine/settings/settings_storage.h"
#include "engine/views/localize_estimate.h"
#include "engine/workflows/optimizer/doc_edit.h"
#include "engine/workflows/optimizer/localize_plan.h"
#include "engine/workflows/run_job_task.h"
#include "libs/engine/tests/rank_check_fixture.h"
#include "libs/engine/tests/scripted_ai_provider.h"
#include "storage/repos/jobs.h"
#include "storage/repos/listings.h"

namespace engine::workflows::optimizer {
namespace {

using nlohmann::json;
using quor_core::Store;
namespace repos = storage::repos;
using views::estimate_localize_run;
using views::LocalizePlan;

// Builds the scout's reply in the form the scripted agent returns it: a JSON text whose "phrases"
// array holds one {phrase, reason} object per input, in input order. The run therefore sees each
// spelling exactly as given, for example "Collage  Maker" with two spaces.
std::string scout_answer(const std::vector<std::string>& phrases) {
  json ideas = json::array();
  for (const std::string& phrase : phrases) ideas.push_back({{"phrase", phrase}, {"reason", "r"}});
  return json{{"phrases", ideas}}.dump();
}

// Returns one option object rather than text, so compose_answer can gather several. The summary
// "about <title>" is what the run stores as the option's rationale, as the first test checks for
// "Pix Picture Studio".
json option_answer(const std::string& title, const std::string& keywords) {
  return {
      {"draft", {{"title", title}, {"subtitle", "Enhance images quickly"}, {"keywords", keywords}}},
      {"target_phrases", {"photo editor"}},
      {"summary", "about " + title}};
}

// The compose step's reply: the options, the 0-based index of the agent's pick, and a rationale.
// With 1, the second option is the one stored as recommended, and " why " keeps its spaces in the
// stored rationale.
std::string compose_answer(std::vector<json> options, int recommended) {
  return json{{"options", options}, {"recommended", recommended}, {"rationale", " why "}}.dump();
}

// A written listing for one locale with empty notes; only the title varies, so a test can tell
// which locale received which scripted answer.
std::string localized_listing_answer(const std::string& title) {
  return json{{"draft", {{"title", title}, {"subtitle", "Bilder"}, {"keywords", "collage,filter"}}},
              {"notes", ""}}
      .dump();
}

// A candidates reply with a single set; a source that matches no core phrase, such as "something
// else", leaves the locale without a set and so failed.
std::string candidates_answer(const std::string& source, std::vector<std::string> candidates) {
  return json{{"sets", {{{"source", source}, {"candidates", candidates}}}}}.dump();
}

// Each test runs its jobs against the scripted agent. The fixture routes provider creation to
// agents_, reports the provider as installed, and saves settings that select it with fallback off.
// Each request then reaches agent(), which consumes its scripted answers in order.
class OptimizerRuns : public testing::RankCheckTest {
 protected:
  OptimizerRuns() {
    // Installed before reopen(0) so the engine it opens can take its providers from agents_.
    ai_providers_override_ = agents_.maker();
    reopen(0);
    agent().found = {{.path = "/usr/bin/codex"}};
    EXPECT_TRUE(settings::settings_save(
        engine_->db(), {{"aiProvider", "codex"}, {"aiFallback", false}}, clock_->now()));
  }

  // The scripted agent that the saved settings select; tests script its answers and read back the
  // requests it received.
  testing::ScriptedAiProvider& agent() { return agents_[ai::AiProviderId::Codex]; }

  // Sends the action and runs the job it queued on this thread.
  std::expected<void, ApiError> run(api::Action action) {
    // TRY returns a dispatch error before any job is looked up, so a refused action never reaches
    // the job code.
    TRY(dispatch_action(*engine_, std::move(action), false, {}));
    repos::JobRow job;
    {
      // Under one database lock, the newest job is taken as the one just queued and is claimed, as
      // a job runner would before running it. This relies on the dispatch above having queued the
      // most recent job; at(0) throws if the list is empty.
      auto lock = engine_->db().lock().value();
      job = storage::testing::ok(repos::list_recent_jobs(*lock)).at(0);
      storage::testing::ok(repos::claim_job(*lock, job.id, clock_->now()));
    }
    // The stored payload is decoded back into a task; a payload that does not read becomes the
    // run's error instead of throwing.
    const auto task = jobs::read_job_task(json::parse(job.payload.value()));
    if (!task) return std::unexpected(ApiError::from_json(task.error()));
    // Events raised so far are drained before the job runs, so the progress each test compares
    // starts with the run's own first step.
    drain_events();
    // The job context carries stop_'s token, so a test that requests stop_ while the agent is
    // being asked cancels this very run, as AStopMidBatch does.
    return run_job_task(jobs::JobCtx(engine_, stop_.get_token(), job.id), *task,
                        *engine_->asset_bundle());
  }

  // Reads the optimizer document as stored; value() throws if the load fails.
  OptimizerDoc doc(std::int64_t project) {
    return load_optimizer_doc_locked(*engine_, project).value();
  }

  // A document with the chosen option "Pix Photo Editor" and its core
  // phrase "photo editor", in en-US.
  void seed_chosen(std::int64_t project) {
    ASSERT_TRUE(change_optimizer_doc(
        *engine_, project, [](OptimizerDoc& d) -> std::expected<void, ApiError> {
          // The state is set straight to Chosen without a start or compose run, so localize and
          // copy runs have a chosen option and a core phrase to work from.
          d.state.step = OptimizerStep::Chosen;
          d.state.main_locale = "en-US";
          d.state.main_market = "us";
          ListingOption chosen;
          chosen.id = "opt-1";
          chosen.listing = {
              .locale = "en-US", .title = "Pix Photo Editor", .subtitle = "Enhance images"};
          d.state.options.push_back(chosen);
          d.state.chosen_option_id = "opt-1";
          d.state.core_phrases = {"photo editor"};
          // "Pix" is the brand term the first test expects the start run to find in the title
          // "Pix: Photo Editor".
          d.brand_terms = {"Pix"};
          return {};
        }));
  }

  testing::ScriptedAiProviders agents_;
};

TEST_F(OptimizerRuns, StartMeasuresScoutsAndComposesThreeOptionsWithTheAgentsPick) {
  const std::int64_t project = add_project({"us"}, "Pix: Photo Editor");
  add_keyword(project, "photo editor", {{"us", "photo editor"}});
  // Pages are stored in the us market for the tracked phrase and for the phrase the scout will
  // suggest. The scout's "Collage  Maker" is measured as "collage maker", lower-cased with its
  // spaces collapsed.
  store_page("us", "photo editor", 0, 3);
  store_page("us", "collage maker", 0, std::nullopt);
  // Two answers, used in order: the scout's, then the compose step's three options with the second
  // as the agent's pick.
  agent().script_texts(
      {scout_answer({"Collage  Maker"}),
       compose_answer({option_answer("Pix Photo Editor", "collage,filter,crop"),
                       option_answer("Pix Picture Studio", "collage,filter,retouch"),
                       option_answer("Pix Color Lab", "collage,crop,retouch")},
                      1)});

  const auto started =
      run(api::OptimizerStart{.project_id = std::to_string(project), .locale = "en-US"});

  ASSERT_TRUE(started) << started.error().message;
  const OptimizerDoc stored = doc(project);
  // After a start run the step is Options, and measured holds the tracked phrase first, then the
  // scouted one.
  EXPECT_EQ(stored.state.step, OptimizerStep::Options);
  EXPECT_EQ(stored.brand_terms, std::vector<std::string>{"Pix"});
  std::vector<std::string> measured;
  for (const PhraseMetric& metric : stored.measured) measured.push_back(metric.phrase);
  EXPECT_EQ(measured, (std::vector<std::string>{"photo editor", "collage maker"}));
  ASSERT_EQ(stored.state.options.size(), 3u);
  // Ids and labels are numbered from 1 by position ("opt-1", "Option 3"), while recommended
  // follows the agent's index 1.
  EXPECT_EQ(stored.state.options[0].id, "opt-1");
  EXPECT_EQ(stored.state.options[2].label, "Option 3");
  EXPECT_EQ(stored.state.options[1].listing.title, "Pix Picture Studio");
  EXPECT_EQ(stored.state.options[1].rationale, "about Pix Picture Studio");
  EXPECT_FALSE(stored.state.options[0].recommended);
  EXPECT_TRUE(stored.state.options[1].recommended);
  EXPECT_EQ(stored.state.rationale, " why ");
  EXPECT_EQ(stored.state.last_error, std::nullopt);
  // Progress reads "done/total" over three steps, with a label while a step is working and a bare
  // "3/3" at the end.
  EXPECT_EQ(run_events().progress,
            (std::vector<std::string>{"0/3 Measuring tracked phrases", "1/3 Scouting new phrases",
                                      "2/3 Composing options", "3/3"}));
  // The scout was shown the tracked phrase and asked for fifteen.
  const auto requests = agent().requests();
  // Exactly two requests: one scout and one compose, and the tracked phrase appears in the scout's
  // prompt.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_NE(requests[0].prompt.find("photo editor"), std::string::npos);

  // More options: a count of 0 asks for one, stored after the others and
  // not recommended while the agent's first pick stands.
  agent().script_texts(
      {compose_answer({option_answer("Pix Snap Fixer", "collage,filter,crop")}, 0)});
  // A count of 0 still asks for one option, as the schema's maxItems of 1 shows. The new option is
  // numbered on from the three before it, giving "opt-4".
  const auto more = run(api::OptimizerMore{.project_id = std::to_string(project), .count = 0});
  ASSERT_TRUE(more) << more.error().message;
  const OptimizerDoc after = doc(project);
  ASSERT_EQ(after.state.options.size(), 4u);
  EXPECT_EQ(after.state.options[3].id, "opt-4");
  EXPECT_FALSE(after.state.options[3].recommended);
  EXPECT_EQ(agent().requests().back().schema->at("properties").at("options").at("maxItems"), 1);
}

// A More run on a project never started fails with InvalidInput before any agent request. The
// failure is also stored as last_error with kind More, so the document records which run failed.
TEST_F(OptimizerRuns, MoreBeforeAnyStartFailsAndBecomesTheRunsError) {
  const std::int64_t project = add_project({"us"});
  const auto more = run(api::OptimizerMore{.project_id = std::to_string(project), .count = 2});
  ASSERT_FALSE(more);
  EXPECT_EQ(more.error(), ApiError(ErrorCode::InvalidInput, "start the optimizer first"));
  const auto error = doc(project).state.last_error;
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind, OptimizerRunKind::More);
  EXPECT_TRUE(agent().requests().empty());
}

TEST_F(OptimizerRuns, ALocaleThatFailsIsListedInTheSummaryWhileTheOthersAreWritten) {
  // With main locale en-US, the us market is the source, and de and fr give the two locales to
  // write, de-DE and fr-FR.
  const std::int64_t project = add_project({"us", "de", "fr"});
  seed_chosen(project);
  // The de market has pages for both candidate spellings once they are normalised.
  store_page("de", "fotobearbeitung", 0, 3);
  store_page("de", "foto editor", 0, std::nullopt);
  // Answers for fr-FR carry no set whose source is the core phrase; the reply is scripted twice so
  // any second ask from that locale also finds none.
  const std::string no_set = candidates_answer("something else", {"a b", "c d"});
  // The candidates as the model spelled them.
  agent().script_texts({candidates_answer("Photo Editor", {"Fotobearbeitung ", "Foto  Editor"}),
                        localized_listing_answer("Pix Fotobearbeitung"), no_set, no_set});

  const auto localized = run(api::OptimizerLocalize{.project_id = std::to_string(project)});

  ASSERT_TRUE(localized) << localized.error().message;
  const OptimizerDoc stored = doc(project);
  // One failed locale does not fail the run. The step becomes Ready, de-DE is written, and fr-FR
  // stays Pending while being listed in failed_locales with its reason.
  EXPECT_EQ(stored.state.step, OptimizerStep::Ready);
  ASSERT_EQ(stored.state.locales.size(), 2u);
  EXPECT_EQ(stored.state.locales[0].locale, "de-DE");
  EXPECT_EQ(stored.state.locales[0].status, LocaleStatus::Ready);
  EXPECT_EQ(stored.state.locales[0].listing.title, "Pix Fotobearbeitung");
  ASSERT_EQ(stored.state.locales[0].candidates.size(), 1u);
  const ai::tasks::LocaleCandidates& set = stored.state.locales[0].candidates[0];
  // The set keeps its source keyword as the model spelled it. Its candidates are lower-cased,
  // trimmed and collapsed: "Fotobearbeitung " becomes "fotobearbeitung" and "Foto  Editor" becomes
  // "foto editor".
  EXPECT_EQ(set.keyword, "Photo Editor");
  ASSERT_EQ(set.options.size(), 2u);
  EXPECT_EQ(set.options[0].phrase, "fotobearbeitung");
  EXPECT_EQ(set.options[1].phrase, "foto editor");
  EXPECT_EQ(stored.state.locales[1].status, LocaleStatus::Pending);
  const std::string reason = "no candidate set for core phrase \"photo editor\"";
  ASSERT_EQ(stored.state.failed_locales.size(), 1u);
  EXPECT_EQ(stored.state.failed_locales[0].locale, "fr-FR");
  EXPECT_NE(stored.state.failed_locales[0].reason.find(reason), std::string::npos);
  ASSERT_TRUE(stored.state.last_error);
  EXPECT_EQ(stored.state.last_error->kind, OptimizerRunKind::Localize);
  // The summary counts failed over attempted locales and names each failed one with its reason in
  // parentheses.
  EXPECT_EQ(stored.state.last_error->message, "1 of 2 languages could not be written: fr-FR (" +
                                                  stored.state.failed_locales[0].reason + ")");
  // Progress counts locales and names each one as it is reached, ending with a bare "2/2".
  EXPECT_EQ(run_events().progress,
            (std::vector<std::string>{"0/2", "1/2 de-DE", "2/2 fr-FR", "2/2"}));
}

// xx-YY has no market, so every asked locale fails. The run itself then fails with AiError
// carrying the same summary, and the step stays at Chosen.
TEST_F(OptimizerRuns, EveryLocaleFailingFailsTheRunWithItsSummary) {
  const std::int64_t project = add_project({"us", "de"});
  seed_chosen(project);
  const auto localized = run(api::OptimizerLocalize{.project_id = std::to_string(project),
                                                    .locales = std::vector<std::string>{"xx-YY"}});
  ASSERT_FALSE(localized);
  EXPECT_EQ(localized.error(),
            ApiError(ErrorCode::AiError,
                     "1 of 1 languages could not be written: xx-YY (no test market for locale "
                     "\"xx-YY\")"));
  EXPECT_EQ(doc(project).state.step, OptimizerStep::Chosen);
}

// Every locale of the store in batches: one translation for the batch, the
// translation and the core phrase as each locale's candidates.
class BatchedLocalize : public OptimizerRuns {
 protected:
  // Pages exist for the core phrase in de, fr and it, plus pages for the de and fr translations.
  // The scripted translation batch covers all three countries and is followed by one listing
  // answer per locale, in de, fr, it order.
  BatchedLocalize() {
    engine_->ai_pool()->resize(1);  // one batch at a time: the answers come in order
    for (const char* country : {"de", "fr", "it"})
      store_page(country, "photo editor", 0, std::nullopt);
    store_page("de", "fotobearbeitung", 0, 4);
    store_page("fr", "retouche photo", 0, 4);
    agent().script_texts(
        {json{{"items",
               {{{"keyword", "photo editor"}, {"country", "de"}, {"phrase", "Fotobearbeitung"}},
                {{"keyword", "photo editor"}, {"country", "fr"}, {"phrase", "retouche photo"}},
                {{"keyword", "photo editor"}, {"country", "it"}, {"phrase", "Photo  Editor"}}}}}
             .dump(),
         localized_listing_answer("Pix Fotos"), localized_listing_answer("Pix Retouche"),
         localized_listing_answer("Pix Foto")});
  }

  // Asks for de-DE, fr-FR, the region-less "it" and the unknown xx-YY with scope All, which runs
  // the batched translation before the writes.
  std::expected<void, ApiError> localize_all(std::int64_t project) {
    return run(
        api::OptimizerLocalize{.project_id = std::to_string(project),
                               .locales = std::vector<std::string>{"de-DE", "fr-FR", "it", "xx-YY"},
                               .scope = api::LocalizeScope::All});
  }
};

// Returns the phrases of a locale's single candidate set. It returns an empty list when the locale
// has no draft or has other than one set, so a mismatch shows up as an inequality in the caller's
// check. It also expects that set to be keyed by the core phrase.
std::vector<std::string> candidate_phrases(const OptimizerDoc& doc, const std::string& locale) {
  const LocaleDraft* draft = find_locale_draft(doc.state.locales, locale);
  if (draft == nullptr || draft->candidates.size() != 1) return {};
  EXPECT_EQ(draft->candidates[0].keyword, "photo editor");
  std::vector<std::string> phrases;
  for (const ai::tasks::LocaleCandidate& option : draft->candidates[0].options)
    phrases.push_back(option.phrase);
  return phrases;
}

TEST_F(BatchedLocalize, EachLocaleKeepsTheTranslationAndTheCorePhraseAsItsCandidates) {
  const std::int64_t project = add_project({"us"});
  seed_chosen(project);

  const auto localized = localize_all(project);

  ASSERT_TRUE(localized) << localized.error().message;
  const OptimizerDoc stored = doc(project);
  // Each translated locale lists the translation first and the core phrase second.
  EXPECT_EQ(candidate_phrases(stored, "de-DE"),
            (std::vector<std::string>{"fotobearbeitung", "photo editor"}));
  EXPECT_EQ(candidate_phrases(stored, "fr-FR"),
            (std::vector<std::string>{"retouche photo", "photo editor"}));
  // A translation that is the core phrase once normalised is one candidate.
  EXPECT_EQ(candidate_phrases(stored, "it"), std::vector<std::string>{"photo editor"});
  // The first scripted listing, "Pix Fotos", goes to de-DE, matching the order in which locales
  // are written.
  const LocaleDraft* german = find_locale_draft(stored.state.locales, "de-DE");
  ASSERT_NE(german, nullptr);
  EXPECT_EQ(german->listing.title, "Pix Fotos");
  // xx-YY is the only failure; the other three locales are still written.
  ASSERT_EQ(stored.state.failed_locales.size(), 1u);
  EXPECT_EQ(stored.state.failed_locales[0].locale, "xx-YY");
}

// The translation answer has only spaces as the fr phrase and is returned twice. The repair
// request therefore meets the same gap, and fr-FR falls back to the core phrase alone while still
// being written.
TEST_F(BatchedLocalize, AMarketTheTranslationStillMissesAfterOneRepairGetsTheCorePhraseAlone) {
  const std::int64_t project = add_project({"us"});
  seed_chosen(project);
  const std::string without_france =
      json{{"items",
            {{{"keyword", "photo editor"}, {"country", "DE"}, {"phrase", "Fotobearbeitung"}},
             {{"keyword", "photo editor"}, {"country", "it"}, {"phrase", "fotoritocco"}},
             {{"keyword", "photo editor"}, {"country", "fr"}, {"phrase", "  "}}}}}
          .dump();
  agent().script_texts({without_france, without_france, localized_listing_answer("Pix Fotos"),
                        localized_listing_answer("Pix Retouche"),
                        localized_listing_answer("Pix Foto")});

  const auto localized = localize_all(project);

  ASSERT_TRUE(localized) << localized.error().message;
  const OptimizerDoc stored = doc(project);
  EXPECT_EQ(candidate_phrases(stored, "fr-FR"), std::vector<std::string>{"photo editor"});
  EXPECT_EQ(find_locale_draft(stored.state.locales, "fr-FR")->listing.title, "Pix Retouche");
  EXPECT_EQ(candidate_phrases(stored, "de-DE"),
            (std::vector<std::string>{"fotobearbeitung", "photo editor"}));
  EXPECT_EQ(candidate_phrases(stored, "it"),
            (std::vector<std::string>{"fotoritocco", "photo editor"}));
  const auto requests = agent().requests();
  ASSERT_EQ(requests.size(), 5u);  // the gap was sent back once, then each locale written
  // The repair prompt lists each gap as its own line naming the keyword and the market.
  EXPECT_NE(requests[1].prompt.find("- missing a phrase for keyword \"photo editor\" in market "
                                    "\"fr\"\n"),
            std::string::npos);
}

TEST_F(BatchedLocalize, AFailedTranslationFailsItsBatchWhileTheNextBatchWritesItsLocales) {
  const std::int64_t project = add_project({"us"});
  seed_chosen(project);
  // Canada's two locales never share a batch: de-DE and en-CA go first.
  agent().script(
      {std::unexpected(ai::AiError("agent down", ai::AiProviderId::Codex, ai::AiErrorKind::Failed)),
       ai::Completion{.text = json{{"items",
                                    {{{"keyword", "photo editor"},
                                      {"country", "ca"},
                                      {"phrase", "retouche photo"}}}}}
                                  .dump()},
       ai::Completion{.text = localized_listing_answer("Pix Retouche")}});

  const auto localized =
      run(api::OptimizerLocalize{.project_id = std::to_string(project),
                                 .locales = std::vector<std::string>{"de-DE", "en-CA", "fr-CA"},
                                 .scope = api::LocalizeScope::All});

  ASSERT_TRUE(localized) << localized.error().message;
  const OptimizerDoc stored = doc(project);
  EXPECT_EQ(find_locale_draft(stored.state.locales, "fr-CA")->status, LocaleStatus::Ready);
  EXPECT_EQ(candidate_phrases(stored, "fr-CA"),
            (std::vector<std::string>{"retouche photo", "photo editor"}));
  ASSERT_EQ(stored.state.failed_locales.size(), 2u);
  EXPECT_EQ(stored.state.failed_locales[0].locale, "de-DE");
  EXPECT_EQ(stored.state.failed_locales[1].locale, "en-CA");
  EXPECT_EQ(stored.state.failed_locales[0].reason, stored.state.failed_locales[1].reason);
  ASSERT_TRUE(stored.state.last_error);
  // Two of the three attempted locales failed, and the summary says so.
  EXPECT_TRUE(stored.state.last_error->message.starts_with("2 of 3 languages could not be written"))
      << stored.state.last_error->message;
}

TEST_F(BatchedLocalize, AStopMidBatchEndsTheRunKeepingTheLocalesWritten) {
  const std::int64_t project = add_project({"us"});
  seed_chosen(project);
  std::atomic<int> asked{0};
  // The stop comes while the agent writes the second locale of the batch.
  agent().while_asked = [&] {
    // The third request is fr-FR's write, since the first is the batch translation and the second
    // is de-DE's write.
    if (++asked == 3) stop_.request_stop();
  };

  const auto localized = localize_all(project);

  // The stop ends the run as Cancelled. de-DE, written before the stop, stays Ready, "it" is never
  // written and stays Pending, and the step still moves to Ready.
  ASSERT_FALSE(localized);
  EXPECT_EQ(localized.error().code, ErrorCode::Cancelled);
  const OptimizerDoc stored = doc(project);
  EXPECT_EQ(find_locale_draft(stored.state.locales, "de-DE")->status, LocaleStatus::Ready);
  EXPECT_EQ(find_locale_draft(stored.state.locales, "it")->status, LocaleStatus::Pending);
  EXPECT_TRUE(stored.state.failed_locales.empty());  // a stopped run stores no failures
  EXPECT_EQ(stored.state.last_error, std::nullopt);
  EXPECT_EQ(stored.state.step, OptimizerStep::Ready);
  // No request follows the stop.
  EXPECT_EQ(asked.load(), 3);
}

TEST_F(OptimizerRuns, CopyWritesTheAskedFieldsAroundTheTargetsAndKeepsTheRest) {
  const std::int64_t project = add_project({"us"});
  seed_chosen(project);
  ASSERT_TRUE(
      change_optimizer_doc(*engine_, project, [](OptimizerDoc& d) -> std::expected<void, ApiError> {
        // An existing description and its publish flag show that a run asking only for promotional
        // text leaves the other fields untouched.
        d.state.copy.description = "Old description";
        d.state.copy.publish_description = true;
        return {};
      }));
  // The first answer's promotional text is only spaces and is sent back. The second answer's text
  // is trimmed, and its blank rationale is stored as no rationale.
  agent().script_texts(
      {json{{"promotional_text", "  "}, {"rationale", "r"}}.dump(),
       json{{"promotional_text", " The photo editor for quick fixes. "}, {"rationale", "  "}}
           .dump()});

  const auto written = run(api::OptimizerCopyRewrite{
      .project_id = std::to_string(project),
      .fields = std::vector<api::CopyField>{api::CopyField::PromotionalText}});

  ASSERT_TRUE(written) << written.error().message;
  const ListingCopy copy = doc(project).state.copy;
  EXPECT_EQ(copy.promotional_text, "The photo editor for quick fixes.");
  EXPECT_EQ(copy.description, "Old description");
  EXPECT_TRUE(copy.publish_description);
  EXPECT_EQ(copy.rationale, std::nullopt);
  const auto requests = agent().requests();
  ASSERT_EQ(requests.size(), 2u);  // the blank text was sent back once
  // The schema requires only the asked field and the rationale.
  EXPECT_EQ(requests[0].schema->at("required"), (json{"promotional_text", "rationale"}));
  // No page is stored for the core phrase in this test, and the prompt shows its volume as "?".
  EXPECT_NE(requests[0].prompt.find("photo editor (volume ?)"), std::string::npos);
  EXPECT_NE(requests[1].prompt.find("promotional_text is empty"), std::string::npos);
  EXPECT_EQ(run_events().progress, (std::vector<std::string>{"0/1 Writing copy", "1/1"}));
}

// Gives target k the locale "t<k>", so the batches below can be read by input position.
std::vector<LocaleTarget> targets_of(const std::vector<std::string>& countries) {
  std::vector<LocaleTarget> targets;
  for (std::size_t k = 0; k < countries.size(); ++k)
    targets.push_back({.locale = "t" + std::to_string(k), .country = countries[k]});
  return targets;
}

// Returns the batches as lists of locales, in the order group_locale_targets yields them.
std::vector<std::vector<std::string>> batch_locales(const std::vector<std::string>& countries) {
  std::vector<std::vector<std::string>> batches;
  for (const auto& batch : group_locale_targets(targets_of(countries))) {
    auto& locales = batches.emplace_back();
    for (const LocaleTarget& target : batch) locales.push_back(target.locale);
  }
  return batches;
}

TEST(LocalizePlanning, BatchesHoldAtMostEightAndNeverTwoOfOneCountry) {
  using Batches = std::vector<std::vector<std::string>>;
  // Five targets with c twice need two batches, and the expected split deals them in turn: t0, t2,
  // t4 and t1, t3, which keeps both c's apart.
  EXPECT_EQ(batch_locales({"a", "b", "c", "c", "d"}), (Batches{{"t0", "t2", "t4"}, {"t1", "t3"}}));
  // Nine distinct countries exceed eight, so they split 5 and 4.
  EXPECT_EQ(batch_locales({"a", "b", "c", "d", "e", "f", "g", "h", "i"}),
            (Batches{{"t0", "t2", "t4", "t6", "t8"}, {"t1", "t3", "t5", "t7"}}));
  // Three targets of one country need three batches of one.
  EXPECT_EQ(batch_locales({"a", "a", "a"}), (Batches{{"t0"}, {"t1"}, {"t2"}}));
  std::vector<std::string> twenty;
  for (char c = 'a'; c < 'a' + 20; ++c) twenty.emplace_back(1, c);
  std::vector<std::size_t> sizes;
  for (const auto& batch : batch_locales(twenty)) sizes.push_back(batch.size());
  // Twenty targets split 7, 7, 6; an empty list gives no batches.
  EXPECT_EQ(sizes, (std::vector<std::size_t>{7, 7, 6}));
  EXPECT_TRUE(batch_locales({}).empty());
}

TEST(LocalizePlanning, TheEnglishFlagNeedsAHomeMarketAndAnEnglishCode) {
  // Codes are trimmed and either separator is accepted, so " en-AU " on Google and "en_gb" on
  // Apple both count as English. de-DE is not English and takes "de" as its country; "eng" gives
  // no target.
  EXPECT_TRUE(locale_target(Store::Google, " en-AU ")->english);
  EXPECT_TRUE(locale_target(Store::Apple, "en_gb")->english);
  EXPECT_FALSE(locale_target(Store::Apple, "de-DE")->english);
  EXPECT_EQ(locale_target(Store::Apple, "de-DE")->country, "de");
  EXPECT_EQ(locale_target(Store::Apple, "eng"), std::nullopt);
}

TEST(LocalizePlanning, RemainingLocalesAreTheUnwrittenAndTheFailed) {
  OptimizerState state;
  const auto draft = [](std::string locale, LocaleStatus status) {
    LocaleDraft d;
    d.locale = std::move(locale);
    d.status = status;
    return d;
  };
  state.locales = {draft("A", LocaleStatus::Ready), draft("B", LocaleStatus::Pending),
                   draft("D", LocaleStatus::Pending)};
  state.failed_locales = {{"C", "x"}};
  // A is Ready and left out, B and D are Pending and C has failed, so B, C, D remain; D is
  // included even though it was not asked for.
  EXPECT_EQ(remaining_localize_locales({"A", "B"}, state),
            (std::vector<std::string>{"B", "C", "D"}));
  // A failure recorded as "a" matches A regardless of case and brings A back.
  state.failed_locales.push_back({"a", "y"});
  EXPECT_EQ(remaining_localize_locales({"A", "B"}, state),
            (std::vector<std::string>{"A", "B", "C", "D"}));
}

TEST_F(OptimizerRuns, ExplicitLocalesAreTrimmedAndTakenOnceWithoutTheMainLocale) {
  const std::int64_t project = add_project({"us"});
  // Entries are trimmed and compared without case. "DE-de" repeats de-DE and "en-us" is the main
  // locale, so both are dropped along with the empty entry, and the first spelling of each locale
  // is kept.
  EXPECT_EQ(resolve_localize_locales(
                *engine_, project, Store::Apple, "en-US",
                std::vector<std::string>{" de-DE ", "DE-de", "en-us", "", "fr-FR"}, true),
            (std::vector<std::string>{"de-DE", "fr-FR"}));
}

TEST(LocalizeEstimatePlan, EachScopeCountsItsSearchesAndRequests) {
  const std::vector<std::string> phrases = {"Photo Editor", "collage"};
  // In Markets scope, three locales and two phrases give twelve unmeasured searches and nothing
  // measured, with one request at a time.
  const LocalizePlan markets =
      estimate_localize_run(Store::Apple, std::vector<std::string>{"de-DE", "fr-FR", "xx-YY"},
                            phrases, api::LocalizeScope::Markets, 4);
  EXPECT_EQ(markets.ai_calls, 6u);  // the unknown locale still costs its two requests
  EXPECT_EQ(markets.parallel, 1u);
  EXPECT_TRUE(markets.measured_pairs.empty());
  EXPECT_EQ(markets.unmeasured_searches.size(), 12u);

  // Canada's two locales share their market: its pairs are searched once.
  const LocalizePlan all =
      estimate_localize_run(Store::Apple, std::vector<std::string>{"en-CA", "fr-CA", "xx-YY"},
                            phrases, api::LocalizeScope::All, 4);
  // Pairs are lower-cased ("Photo Editor" becomes "photo editor") and sorted, and xx-YY adds no
  // pair.
  EXPECT_EQ(all.measured_pairs,
            (std::vector<repos::MarketPhrase>{{"ca", "collage"}, {"ca", "photo editor"}}));
  EXPECT_EQ(all.unmeasured_searches, (std::vector<std::string>{"ca", "ca"}));
  EXPECT_EQ(all.ai_calls, 2u + 1u);  // two writes, one batch with French to translate
  // All runs up to the given 4 at once, where Markets ran 1.
  EXPECT_EQ(all.parallel, 4u);

  // Two English locales need no translation batch: two writes and no searches.
  const LocalizePlan english =
      estimate_localize_run(Store::Apple, std::vector<std::string>{"en-GB", "en-AU"}, phrases,
                            api::LocalizeScope::All, 4);
  EXPECT_EQ(english.ai_calls, 2u);
  EXPECT_TRUE(english.unmeasured_searches.empty());
}

TEST(LocalizeEstimatePlan, WallTimeAddsUpForMarketsAndOverlapsForAll) {
  using std::chrono::duration;
  // The first two cases share 10 and 1.2 s: Markets expects 92 and All expects 80. The last case
  // passes 0 as the final argument and still gets 60.
  EXPECT_EQ(
      views::localize_eta_seconds(api::LocalizeScope::Markets, 10, duration<double>(1.2), 4, 1),
      92u);
  EXPECT_EQ(views::localize_eta_seconds(api::LocalizeScope::All, 10, duration<double>(1.2), 12, 3),
            80u);
  EXPECT_EQ(views::localize_eta_seconds(api::LocalizeScope::All, 0, duration<double>(1.2), 3, 0),
            60u);
}

TEST_F(OptimizerRuns, TheEstimateCommandCountsTheProjectsMarketsRun) {
  // With main locale en-US, the de and fr markets give two locales.
  const std::int64_t project = add_project({"us", "de", "fr"});
  seed_chosen(project);
  {
    auto lock = engine_->db().lock().value();
    // A listing stored as "de-de" counts as the de-DE locale, leaving fr-FR as the only new one.
    storage::testing::ok(repos::upsert_listing(*lock, project, {.locale = "de-de", .title = "Alt"},
                                               repos::ListingSource::Public, clock_->now()));
  }
  const commands::Command& command = *commands::find_page_command("localize_estimate");
  commands::CommandArgs args;
  args.set("projectId", std::to_string(project));
  // The command is run as a caller would run it, with projectId passed as text.
  const auto reply = commands::run_command(*engine_, command, args, commands::Caller{});
  ASSERT_TRUE(reply) << reply.error().message;
  const std::string& text = std::get<JsonText>(*reply).text;
  const json value = json::parse(text);
  // The reply starts with projectId, scope and locales in this order, and reports "markets" when
  // no scope is given.
  EXPECT_TRUE(text.starts_with(R"({"projectId":")" + std::to_string(project) +
                               R"(","scope":"markets","locales":2,)"))
      << text;
  EXPECT_EQ(value["newLocales"], 1);  // de-DE is stored as de-de
  // Four requests for two locales, in line with the two per locale in the Markets estimate above.
  EXPECT_EQ(value["aiCalls"], 4);
  EXPECT_EQ(value["phrases"], 6);
  EXPECT_EQ(value["cached"], 0);
  EXPECT_EQ(value["requests"], 12);
  EXPECT_EQ(value["parallel"], 1);
  // Only a lower bound on the estimated time is checked.
  EXPECT_GE(value["etaSeconds"], 80);

  commands::CommandArgs bad;
  // A projectId that is not a number is refused with InvalidInput.
  bad.set("projectId", "abc");
  EXPECT_EQ(commands::run_command(*engine_, command, bad, {}).error().code,
            ErrorCode::InvalidInput);
}

}  // namespace
}  // namespace engine::workflows::optimizer
