// The per-locale step end to end on the fake store with a scripted writer,
// and the optimizer's checks inside the AI tasks that use them.
#include "engine/workflows/optimizer/localize_locale_step.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ai/tasks/localize_write.h"
#include "ai/tasks/run.h"
#include "engine/workflows/optimizer/copy_check.h"
#include "engine/workflows/optimizer/lint_listing.h"
#include "libs/engine/tests/rank_check_fixture.h"
#include "libs/engine/tests/scripted_ai_provider.h"
#include "quor-core/markets.h"
#include "storage/repos/projects.h"

namespace engine::workflows::optimizer {
namespace {

using nlohmann::json;
using quor_core::Store;

// The JSON a scripted writer returns: a draft with the given title, the subtitle "Bilder" and the
// keywords "collage,filter", plus the given notes.
std::string writer_answer(std::string title, std::string notes = "") {
  return json{{"draft", {{"title", title}, {"subtitle", "Bilder"}, {"keywords", "collage,filter"}}},
              {"notes", notes}}
      .dump();
}

class LocaleStepTest : public testing::RankCheckTest {
 protected:
  // Every step in this fixture talks to a scripted provider reporting itself as Codex, through the
  // engine's AI pool and the prompts of its asset bundle.
  LocaleStepTest() {
    provider_ = std::make_shared<testing::ScriptedAiProvider>(ai::AiProviderId::Codex);
    runner_ = {.provider = provider_,
               .pool = engine_->ai_pool(),
               .pack = engine_->asset_bundle()->prompts};
  }

  // Adds a project with the us and de markets and reads it back under the database lock; value()
  // throws if either the lock or the read fails.
  storage::repos::Project project() {
    const std::int64_t id = add_project({"us", "de"});
    auto lock = engine_->db().lock().value();
    return storage::repos::get_project(*lock, id).value();
  }

  // Runs the step for de-DE on the German App Store with a fixed English main listing and the
  // brand "Pix"; sets carries the core phrases with their candidate phrases.
  std::expected<LocaleDraft, ApiError> step(const storage::repos::Project& project,
                                            std::vector<ai::tasks::CandidateSet> sets) {
    // Dereferenced without a check, so the App Store market "de" must exist.
    const quor_core::MarketInfo& germany = *quor_core::find_market(Store::Apple, "de");
    const LocaleStepInput input{.project = project,
                                .target_locale = "de-DE",
                                .market = germany,
                                .label_market = ai::prompt::MarketContext::from_market(germany),
                                .main_locale = "en-US",
                                .main = {"Photo Editor", "Edit photos", "", ""},
                                .brand = {"Pix"},
                                .sets = std::move(sets),
                                .stored_pages_only = true};
    return localize_locale_step(*engine_, job_, runner_, input);
  }

  std::shared_ptr<testing::ScriptedAiProvider> provider_;
  ai::AiRunner runner_;
  testing::FakeJob job_;
};

// Today's stored pages cover all three phrases, with ranks 3, none and 25, and "fotobearbeitung"
// sits in both sets.
TEST_F(LocaleStepTest, MeasuresEachCandidateOncePicksTheBestAndWritesAroundThePicks) {
  const storage::repos::Project pix = project();
  store_page("de", "fotobearbeitung", 0, 3);
  store_page("de", "foto editor", 0, std::nullopt);
  store_page("de", "collage erstellen", 0, 25);
  // The writer's title is trimmed in the draft and its blank notes are dropped.
  provider_->script_texts({writer_answer(" Fotos: Bearbeiten ", "   ")});

  const auto draft = step(pix, {{"Photo Editor", {"fotobearbeitung", "foto editor"}},
                                {"collage maker", {"collage erstellen", "fotobearbeitung"}}});

  ASSERT_TRUE(draft) << draft.error().message;
  EXPECT_TRUE(requests_to(testing::kAppStoreSearchPath).empty());  // today's pages answer
  EXPECT_EQ(draft->locale, "de-DE");
  EXPECT_EQ(draft->market, "de");
  EXPECT_EQ(draft->listing,
            (quor_core::Listing{"de-DE", "Fotos: Bearbeiten", "Bilder", "collage,filter",
                                std::nullopt, std::nullopt, std::nullopt}));
  EXPECT_EQ(draft->status, LocaleStatus::Ready);
  EXPECT_FALSE(draft->stale);
  EXPECT_EQ(draft->notes, std::nullopt);  // blank notes are dropped
  EXPECT_EQ(draft->metrics, LocaleMetrics{});

  ASSERT_EQ(draft->candidates.size(), 2u);
  EXPECT_EQ(draft->candidates[0].keyword, "Photo Editor");
  ASSERT_EQ(draft->candidates[0].options.size(), 2u);
  std::vector<std::string> picked;
  // Each option carries its page's volume and difficulty, and it has a score only when both are
  // present.
  for (const ai::tasks::LocaleCandidates& set : draft->candidates) {
    for (const ai::tasks::LocaleCandidate& option : set.options) {
      const storage::repos::SerpSnapshot page = todays_page("de", option.phrase);
      EXPECT_EQ(option.volume, page.volume) << option.phrase;
      EXPECT_EQ(option.difficulty, page.difficulty) << option.phrase;
      EXPECT_EQ(option.score.has_value(), page.volume && page.difficulty) << option.phrase;
      // Records each pick as "core phrase → candidate" so it can be looked for in the writer's
      // prompt.
      if (option.picked) picked.push_back(set.keyword + " → " + option.phrase);
    }
  }
  EXPECT_EQ(draft->candidates[0].options[0].rank, 3u);
  EXPECT_EQ(draft->candidates[0].options[1].rank, std::nullopt);

  // The writer was told each pick in core-phrase order.
  const auto requests = provider_->requests();
  ASSERT_EQ(requests.size(), 1u);
  // Each pick must appear in the single prompt as a line starting "- ".
  for (const std::string& line : picked)
    EXPECT_NE(requests[0].prompt.find("- " + line), std::string::npos) << line;
}

// With no candidate sets the prompt shows "(none)". The first title names the iPhone, the check
// rejects it, and the second request carries the problem message. The repaired answer is kept,
// with its non-blank notes " kurz " left untrimmed.
TEST_F(LocaleStepTest, ANameTheStoreRefusesIsRepairedOnce) {
  const storage::repos::Project pix = project();
  provider_->script_texts({writer_answer("Fotos für iPhone"), writer_answer("Fotos", " kurz ")});

  const auto draft = step(pix, {});

  ASSERT_TRUE(draft) << draft.error().message;
  EXPECT_EQ(draft->listing.title, "Fotos");
  EXPECT_EQ(draft->notes, " kurz ");
  EXPECT_TRUE(draft->candidates.empty());
  const auto requests = provider_->requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_NE(requests[0].prompt.find("(none)"), std::string::npos);  // no winners
  EXPECT_NE(requests[1].prompt.find("\"iphone\" is not allowed in the title"), std::string::npos);
}

// A second wrong answer draws no third request, and the step fails with AiError.
TEST_F(LocaleStepTest, AWrongListingAfterTheRepairEndsTheStepAsAnAiError) {
  const storage::repos::Project pix = project();
  provider_->script_texts({writer_answer("Fotos für iPhone"), writer_answer("Fotos für iPhone")});
  const auto draft = step(pix, {});
  ASSERT_FALSE(draft);
  EXPECT_EQ(draft.error().code, ErrorCode::AiError);
}

// The search path answers 429, so the step fails with RateLimited before any writer request is
// sent.
TEST_F(LocaleStepTest, AFailedMeasurementSendsNoAiRequest) {
  const storage::repos::Project pix = project();
  server.on("GET", std::string(testing::kAppStoreSearchPath), {{429}});
  const auto draft = step(pix, {{"photo editor", {"fotobearbeitung", "foto editor"}}});
  ASSERT_FALSE(draft);
  EXPECT_EQ(draft.error().code, ErrorCode::RateLimited);
  EXPECT_TRUE(provider_->requests().empty());
}

// The optimizer's checks as the AI tasks run them: a good answer, one the
// check rejects and the repair mends, and one that stays wrong, ending with
// the check's problems joined by "; ".
struct CheckedTaskCase {
  std::string name;
  std::vector<std::string> answers;
  std::string expected;  // the record in short, or "error: " and the detail
  // How many requests the provider must have received: 1 when the first answer passes, 2 when a
  // repair is asked.
  std::size_t requests;
};

// Shows a failing case by its name alone.
void PrintTo(const CheckedTaskCase& c, std::ostream* out) {
  *out << c.name;
}

using CheckedTask = std::function<std::expected<std::string, ai::AiError>(const ai::AiRunner&,
                                                                          const ai::AiCallScope&)>;

// Passes the task's error through unchanged, or turns the record into a short string, so tasks
// with different record types fit one CheckedTask.
template <typename Record, typename Short>
std::expected<std::string, ai::AiError> short_outcome(std::expected<Record, ai::AiError> result,
                                                      Short summary) {
  if (!result) return std::unexpected(std::move(result.error()));
  return summary(*result);
}

// Writes an Apple listing checked by lint_locale_listing for de-DE with default-constructed
// generic words, reduced to the draft's title.
std::expected<std::string, ai::AiError> run_writer(const ai::AiRunner& runner,
                                                   const ai::AiCallScope& scope) {
  ai::prompt::PromptContext context;
  context.store = Store::Apple;
  const quor_core::GenericWords generic;
  return short_outcome(ai::tasks::localize_write_task(runner, context, {}, scope,
                                                      lint_locale_listing("de-DE", generic)),
                       [](const ai::tasks::LocaleListing& l) { return l.draft.title; });
}

// Google Play's description against two of five targets; the fifth,
// stuffed, plays no part.
std::expected<std::string, ai::AiError> run_copy(const ai::AiRunner& runner,
                                                 const ai::AiCallScope& scope) {
  const std::vector<std::string> targets = {"rain", "ocean waves", "a", "b", "filler"};
  const ai::tasks::CopyCheck check =
      copy_field_problems({CopyField::Description}, targets, Store::Google);
  // Only the description is wanted; decode_copy_draft decodes each answer with these wants and the
  // check inside run_task_with_repair.
  const ai::tasks::CopyWants wants{.description = true};
  return short_outcome(ai::tasks::run_task_with_repair(
                           runner, scope, "system", "prompt", json{{"type", "object"}},
                           [&](const json& answer, ai::AiProviderId provider) {
                             return ai::tasks::decode_copy_draft(answer, provider, wants, check);
                           }),
                       [](const ai::tasks::CopyDraft& d) { return d.description; });
}

std::string copy_answer(std::string description) {
  return json{{"description", description}}.dump();
}

// Holds each target once beside five "filler" and passes the check.
const std::string kGoodCopy = "rain a b ocean waves filler filler filler filler filler";

// Each parameter pairs the task to run with its case.
class CheckedTaskCases : public ::testing::TestWithParam<std::pair<CheckedTask, CheckedTaskCase>> {
};

// Each case gets a fresh provider scripted with its answers, a new pool and an empty prompt pack;
// the stop token is never triggered.
TEST_P(CheckedTaskCases, TheCheckDecidesAndOneRepairIsAsked) {
  const auto& [call, c] = GetParam();
  auto provider = std::make_shared<testing::ScriptedAiProvider>(ai::AiProviderId::Codex);
  provider->script_texts(c.answers);
  const ai::AiRunner runner{.provider = provider,
                            .pool = ai::AiPool::create(),
                            .pack = std::make_shared<ai::prompt::PromptPack>()};
  std::stop_source stop;

  const auto outcome = call(runner, ai::AiCallScope(stop.get_token()));

  // On failure the error's detail is compared with the "error: " prefix added.
  EXPECT_EQ(outcome ? *outcome : "error: " + outcome.error().detail(), c.expected);
  EXPECT_EQ(provider->requests().size(), c.requests);
}

// WriterStaysWrong reports the second answer's problems, "iphone" and "ipad", so the error comes
// from the last answer. In CopyStaysWrong, "rain rain calm" has three words, two of them "rain",
// hence 66.7%. The missing targets follow, and "filler" is never reported.
const std::pair<CheckedTask, CheckedTaskCase> kCheckedTaskCases[] = {
    {run_writer, {"WriterGood", {writer_answer("Fotos")}, "Fotos", 1}},
    {run_writer,
     {"WriterRepaired", {writer_answer("Fotos für iPhone"), writer_answer("Fotos")}, "Fotos", 2}},
    {run_writer,
     {"WriterStaysWrong",
      {writer_answer("Fotos für iPhone"), writer_answer("Fotos für iPhone und iPad")},
      "error: \"iphone\" is not allowed in the title; \"ipad\" is not allowed in the title",
      2}},
    {run_copy, {"CopyGood", {copy_answer(kGoodCopy)}, kGoodCopy, 1}},
    {run_copy,
     {"CopyRepaired", {copy_answer("rain rain rain a b"), copy_answer(kGoodCopy)}, kGoodCopy, 2}},
    {run_copy,
     {"CopyStaysWrong",
      {copy_answer(" "), copy_answer("rain rain calm")},
      "error: \"rain\" appears 2 times (66.7% of the words): keyword stuffing; keep it under 3%; "
      "\"ocean waves\" is missing; Google indexes the full description; \"a\" is missing; Google "
      "indexes the full description; \"b\" is missing; Google indexes the full description",
      2}},
    // The analysis's own blank warning is left to the reader's.
    {run_copy,
     {"CopyStaysBlank", {copy_answer(" "), copy_answer("")}, "error: description is empty", 2}},
};

// Names each instance after the case's name.
INSTANTIATE_TEST_SUITE_P(Optimizer, CheckedTaskCases, ::testing::ValuesIn(kCheckedTaskCases),
                         [](const auto& info) { return info.param.second.name; });

}  // namespace
}  // namespace engine::workflows::optimizer
