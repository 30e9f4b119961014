// The brainstorm job: an app idea asked of the AI, the answer written into
// the project as its name, tagline and idea keywords, localised and
// followed by a check; nothing written when the AI task does not succeed.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/ai/ai_runner.h"
#include "engine/base/throttle_pauser.h"
#include "engine/jobs/job_task_json.h"
#include "engine/settings/settings_storage.h"
#include "engine/workflows/run_job_task.h"
#include "libs/engine/tests/jobs_fixture.h"
#include "libs/engine/tests/scripted_ai_provider.h"
#include "libs/storage/tests/test_sql.h"
#include "storage/repos/jobs.h"
#include "storage/repos/keywords.h"
#include "storage/repos/project_markets.h"
#include "storage/repos/projects.h"
#include "storage/repos/terms.h"

namespace engine::jobs::testing {
namespace {

namespace repos = storage::repos;
using AgentId = ai::AiProviderId;
using quor_core::Store;
using storage::testing::ok;

// Fifteen distinct phrases, the fewest an answer may hold, led by `first`.
std::vector<std::string> niche_phrases(std::vector<std::string> first = {}) {
  // Each filler is numbered by its position, so the phrase at index i reads "sleep sound i": one
  // leading phrase yields "sleep sound 1" to "sleep sound 14". A `first` of fifteen or more
  // phrases comes back unchanged.
  for (int i = static_cast<int>(first.size()); i < 15; ++i) {
    first.push_back("sleep sound " + std::to_string(i));
  }
  return first;
}

// Builds the JSON text the scripted agent returns: a title, a tagline and a phrases array of
// {phrase, reason} objects, all with the same reason.
std::string niche_answer(const std::string& title, const std::string& tagline,
                         const std::vector<std::string>& phrases = niche_phrases()) {
  nlohmann::json ideas = nlohmann::json::array();
  for (const auto& phrase : phrases) ideas.push_back({{"phrase", phrase}, {"reason", "asked"}});
  return nlohmann::json{{"title", title}, {"tagline", tagline}, {"phrases", ideas}}.dump();
}

class BrainstormJobTest : public JobsTest {
 protected:
  BrainstormJobTest() {
    // The override is set before restart(), so the engine that restart() brings up takes the
    // scripted providers. Codex is then marked as found at a path and chosen with fallback off,
    // which leaves it the only agent asked.
    ai_providers_override_ = agents_.maker();
    restart();
    agent().found = {{.path = "/usr/bin/codex"}};
    choose_provider("codex");
  }

  engine::testing::ScriptedAiProvider& agent() { return agents_[AgentId::Codex]; }

  // Saves the provider choice with fallback off. A null provider, as one test passes, leaves no
  // provider configured. A failing ASSERT here returns from this helper only, not from the calling
  // test.
  void choose_provider(const nlohmann::json& provider) {
    ASSERT_TRUE(settings::settings_save(
        engine_->db(), {{"aiProvider", provider}, {"aiFallback", false}}, clock_->now()));
  }

  // A project of an app idea, as "project.brainstorm" stores it.
  std::int64_t idea_project(Store store, const std::string& main_country = "us",
                            const std::vector<std::string>& markets = {"us"}) {
    // Holds the database lock across the insert and the market list. The main country and the
    // markets are set separately, so a test can give an unknown main country such as "zz" while
    // the markets stay valid. The brief and the old tagline let tests see whether they are kept or
    // replaced.
    auto lock = engine_->db().lock().value();
    repos::NewProject project(store, repos::ProjectKind::Brainstorm, "New idea", main_country);
    project.brief = "a calm sleep app";
    project.tagline = "Old tagline";
    const std::int64_t id = ok(repos::insert_project(*lock, project, clock_->now())).id;
    ok(repos::replace_project_markets(*lock, id, markets));
    return id;
  }

  // The brainstorm job of `project`, claimed as the pump would and run.
  std::expected<void, ApiError> run(std::int64_t project, std::stop_token stop = {}) {
    // The claim runs in its own scope, so the lock is released before the task runs. The job id is
    // kept because progress_notes and follow_ups both filter by it.
    const auto queued = enqueue(task::Brainstorm{project});
    {
      auto lock = engine_->db().lock().value();
      ok(repos::claim_job(*lock, queued.id, clock_->now()));
    }
    brainstorm_job_ = queued.id;
    job_events();
    return workflows::run_job_task(JobCtx(engine_, std::move(stop), queued.id),
                                   task::Brainstorm{project}, *engine_->asset_bundle());
  }

  // The messages of the brainstorm job's progress reports ("" for none).
  std::vector<std::string> progress_notes() {
    std::vector<std::string> notes;
    for (const auto& event : job_events()) {
      // Event ids are strings, so the job id is compared in its decimal form. Only "running"
      // events count, and one whose message is not a string is recorded as "", as the last note in
      // the happy case is.
      if (event["id"] == std::to_string(brainstorm_job_) && event["status"] == "running") {
        notes.push_back(event["message"].is_string() ? event["message"].get<std::string>() : "");
      }
    }
    return notes;
  }

  // The payloads of the jobs queued besides the brainstorm job itself.
  std::vector<std::string> follow_ups() {
    auto lock = engine_->db().lock().value();
    std::vector<std::string> payloads;
    for (const auto& row : ok(repos::list_recent_jobs(*lock))) {
      // Jobs are matched by id alone: any row with an id above the brainstorm job's counts as
      // queued after it. A missing payload reads as "".
      if (row.id > brainstorm_job_) payloads.push_back(row.payload.value_or(""));
    }
    return payloads;
  }

  repos::Project stored(std::int64_t project) {
    auto lock = engine_->db().lock().value();
    return ok(repos::get_project(*lock, project));
  }

  std::vector<repos::Keyword> keywords(std::int64_t project) {
    auto lock = engine_->db().lock().value();
    return ok(repos::list_keywords(*lock, project));
  }

  engine::testing::ScriptedAiProviders agents_;
  // Zero until run() records a job. Each helper compares against the job of the last run.
  std::int64_t brainstorm_job_ = 0;
};

// Apple names the tagline "subtitle" with a limit of 30, Google "short description" with 80. The
// schema's tagline maxLength follows the store, while the title stays at 30 for both.
TEST_F(BrainstormJobTest, TheStoreNamesTheTaglineAndItsLimitInThePromptAndTheSchema) {
  const struct {
    Store store;
    std::string label;
    int limit;
  } cases[] = {{Store::Apple, "subtitle", 30}, {Store::Google, "short description", 80}};
  for (const auto& c : cases) {
    agent().script_texts({niche_answer("Calm", "Sleep better")});
    ASSERT_TRUE(run(idea_project(c.store)));
    // back() is this iteration's request, since each run adds one.
    const ai::CompletionRequest asked = agent().requests().back();
    EXPECT_NE(asked.prompt.find(c.label + " of at most " + std::to_string(c.limit)),
              std::string::npos)
        << asked.prompt;
    EXPECT_EQ((*asked.schema)["properties"]["tagline"]["maxLength"], c.limit) << c.label;
    EXPECT_EQ((*asked.schema)["properties"]["title"]["maxLength"], 30) << c.label;
  }
}

TEST_F(BrainstormJobTest, TheIdeaReachesThePromptAsADataBlock) {
  // The longest brief a project can store, its last character two bytes long.
  const std::string longest = std::string(3999, 'a') + "\u00e9";
  // With no brief the block still opens and closes, with an empty line between the tags. The
  // longest brief is 4000 characters but 4001 bytes, since é takes two bytes in UTF-8, and it must
  // come through whole.
  const struct {
    std::optional<std::string> brief;
    std::string block;
  } cases[] = {
      {std::nullopt, "<data name=\"app_idea\">\n\n</data>"},
      {longest, "<data name=\"app_idea\">\n" + longest + "\n</data>"},
  };
  for (const auto& c : cases) {
    const std::int64_t project = idea_project(Store::Apple);
    {
      auto lock = engine_->db().lock().value();
      // Raw SQL writes the brief directly, with std::nullopt bound as NULL, so the project can
      // hold no brief at all.
      ok(storage::testing::test_sql(*lock).execute("UPDATE projects SET brief = ?1 WHERE id = ?2",
                                                   c.brief, project));
    }
    agent().script_texts({niche_answer("Calm", "Sleep better")});
    ASSERT_TRUE(run(project));
    EXPECT_NE(agent().requests().back().prompt.find(c.block), std::string::npos)
        << c.brief.value_or("(no brief)").size();
  }
}

// The project starts with a manual "rain sounds" keyword and two markets.
TEST_F(BrainstormJobTest, TheAnswerNamesTheProjectAddsIdeaKeywordsOnceAndQueuesACheck) {
  const std::int64_t project = idea_project(Store::Apple, "us", {"us", "gb"});
  {
    auto lock = engine_->db().lock().value();
    ok(repos::insert_keyword(*lock, project, "rain sounds", repos::KeywordSource::Manual,
                             quor_core::KeywordSection::Listing, clock_->now()));
  }
  // The title trims to "Calm Nights", and the blank tagline becomes no tagline, replacing "Old
  // tagline". The first phrase, " Rain  SOUNDS", normalises to "rain sounds", which the project
  // already holds. So only the 14 fillers are added, and the manual keyword keeps its source.
  agent().script_texts({niche_answer("  Calm Nights ", "  ", niche_phrases({" Rain  SOUNDS"}))});

  ASSERT_TRUE(run(project));

  const repos::Project named = stored(project);
  EXPECT_EQ(named.name, "Calm Nights");
  EXPECT_EQ(named.tagline, std::nullopt);
  const auto added = keywords(project);
  ASSERT_EQ(added.size(), 15u);
  EXPECT_EQ(added[0].label, "rain sounds");
  EXPECT_EQ(added[0].source, repos::KeywordSource::Manual);
  for (std::size_t i = 1; i < added.size(); ++i) {
    EXPECT_EQ(added[i].label, "sleep sound " + std::to_string(i));
    EXPECT_EQ(added[i].section, quor_core::KeywordSection::Idea);
    EXPECT_EQ(added[i].source, repos::KeywordSource::Ai);
  }
  {
    auto lock = engine_->db().lock().value();
    // 30 is the 15 keywords times the two markets, us and gb.
    EXPECT_EQ(ok(repos::list_project_terms(*lock, project)).size(), 30u);
  }
  EXPECT_EQ(agent().requests().size(), 1u);
  // Two named steps come first, then a running report without a message.
  EXPECT_EQ(progress_notes(), (std::vector<std::string>{"Brainstorming", "Localizing", ""}));
  EXPECT_EQ(follow_ups(), std::vector<std::string>{
                              job_task_to_value(task::Check{project, std::nullopt, false}).dump()});
}

// In the first case "Rain Sounds" and "rain   sounds" normalise to the same phrase, while the
// empty tagline raises no problem. In the second case the title is only blanks. Each run asks
// twice, and the second prompt lists the problem on a line starting "- " and ending in a newline.
TEST_F(BrainstormJobTest, AnAnswerWithAProblemIsRepairedOnceWithTheProblemNamed) {
  const struct {
    std::string first;
    std::string problem;
  } cases[] = {
      {niche_answer("Calm", "", niche_phrases({"Rain Sounds", "rain   sounds"})),
       "phrases: \"rain sounds\" appears more than once"},
      {niche_answer("   ", "Sleep better"), "title is empty"},
  };
  for (const auto& c : cases) {
    const std::int64_t project = idea_project(Store::Apple);
    const auto before = agent().requests().size();
    agent().script_texts({c.first, niche_answer("Calm Nights", "Sleep better")});
    ASSERT_TRUE(run(project));
    const auto requests = agent().requests();
    ASSERT_EQ(requests.size(), before + 2) << c.problem;
    EXPECT_NE(requests.back().prompt.find("- " + c.problem + "\n"), std::string::npos)
        << requests.back().prompt;
    EXPECT_EQ(stored(project).name, "Calm Nights");
  }
}

TEST_F(BrainstormJobTest, AnAiTaskThatFailsOrIsStoppedLeavesTheProjectAsItWas) {
  using Answer = engine::testing::ScriptedAiProvider::Answer;
  const ai::AiError crashed("the agent crashed", AgentId::Codex, ai::AiErrorKind::Failed);
  const ai::AiError stopped("stopped", AgentId::Codex, ai::AiErrorKind::Cancelled);
  const std::string untitled = niche_answer("", "Sleep better");
  // Four ways to fail: the agent errors, the agent reports a cancellation, two untitled answers
  // outlast the one repair, or the stop is requested before the run with no answer scripted. A
  // failed agent maps through ApiError::from_ai, while a cancellation, from the agent or from the
  // stop token, gives Cancelled.
  const struct {
    std::vector<Answer> answers;
    bool stop_first;
    ErrorCode code;
    std::string message_part;
  } cases[] = {
      {{std::unexpected(crashed)}, false, ErrorCode::AiError, ApiError::from_ai(crashed).message},
      {{std::unexpected(stopped)}, false, ErrorCode::Cancelled, "stopped"},
      {{ai::Completion{.text = untitled}, ai::Completion{.text = untitled}},
       false,
       ErrorCode::AiError,
       "title is empty"},
      {{}, true, ErrorCode::Cancelled, "stopped"},
  };
  for (const auto& c : cases) {
    const std::int64_t project = idea_project(Store::Apple);
    agent().script(c.answers);
    std::stop_source stop;
    if (c.stop_first) stop.request_stop();

    const auto result = run(project, stop.get_token());

    ASSERT_FALSE(result) << c.message_part;
    EXPECT_EQ(result.error().code, c.code);
    EXPECT_NE(result.error().message.find(c.message_part), std::string::npos)
        << result.error().message;
    // The name, tagline, keywords and queued jobs are all as idea_project left them.
    const repos::Project kept = stored(project);
    EXPECT_EQ(kept.name, "New idea");
    EXPECT_EQ(kept.tagline, "Old tagline");
    EXPECT_TRUE(keywords(project).empty());
    EXPECT_TRUE(follow_ups().empty());
  }
}

TEST_F(BrainstormJobTest, NoProviderOrAnUnknownMainMarketEndsTheJobBeforeAnyRequest) {
  // The markets list holds only "us", yet the main country "zz" alone ends the job as invalid
  // input.
  const std::int64_t unknown_market = idea_project(Store::Apple, "zz", {"us"});
  EXPECT_EQ(run(unknown_market), std::unexpected(ApiError::invalid_input("unknown market \"zz\"")));

  // A null provider clears the choice. The job then fails with the not-configured error and
  // reports no progress.
  choose_provider(nullptr);
  EXPECT_EQ(run(idea_project(Store::Google)), std::unexpected(ai_not_configured_error()));
  EXPECT_TRUE(progress_notes().empty());

  // Neither failure reached the agent.
  EXPECT_TRUE(agent().requests().empty());
  EXPECT_EQ(stored(unknown_market).name, "New idea");
  EXPECT_TRUE(keywords(unknown_market).empty());
}

}  // namespace
}  // namespace engine::jobs::testing
