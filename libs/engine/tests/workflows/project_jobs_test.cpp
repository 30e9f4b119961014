// The project and keyword actions that queue background work: what they
// store, which jobs they queue and what they announce.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/jobs/job_task_json.h"
#include "engine/workflows/run_job_task.h"
#include "libs/engine/tests/jobs_fixture.h"
#include "storage/repos/jobs.h"
#include "storage/repos/keywords.h"
#include "storage/repos/project_markets.h"
#include "storage/repos/projects.h"
#include "storage/repos/terms.h"

namespace engine::jobs::testing {
namespace {

namespace repos = storage::repos;
using quor_core::Store;
using storage::testing::LogCapture;
using storage::testing::ok;
using workflows::run_job_task;

// last_job_ holds the highest job id already seen, so each queued_tasks() call returns only jobs
// queued since the previous call.
class ProjectJobsTest : public JobsTest {
 protected:
  // The tasks of the jobs queued since the last call, oldest first, as
  // stored; every one must be manual.
  std::vector<std::string> queued_tasks() {
    auto lock = engine_->db().lock().value();
    std::vector<std::string> tasks;
    for (const auto& row : ok(repos::list_recent_jobs(*lock))) {
      // Stops at the first row already seen, which relies on rows coming newest first. Inserting
      // at the front then yields oldest first.
      if (row.id <= last_job_) break;
      EXPECT_TRUE(row.manual);
      // A job with no payload shows as an empty string.
      tasks.insert(tasks.begin(), row.payload.value_or(""));
    }
    // Advances the mark even when nothing new was read. COALESCE gives 0 for an empty table.
    last_job_ = storage::testing::query_int(*lock, "SELECT COALESCE(MAX(id), 0) FROM jobs");
    return tasks;
  }
  static std::vector<std::string> stored(const std::vector<JobTask>& tasks) {
    std::vector<std::string> texts;
    // Serialized the same way as the stored payload, so the two lists compare as strings.
    for (const auto& task : tasks) texts.push_back(job_task_to_value(task).dump());
    return texts;
  }

  // The events since the last call: "job <kind> <status>", "changed" (no
  // ids) or "changed <id>".
  std::vector<std::string> events() {
    std::vector<std::string> seen;
    // drain_events consumes the events, so the next call sees only later ones. Event kinds other
    // than these two are ignored.
    for (const EngineEvent& event : drain_events()) {
      if (const auto* job = std::get_if<JobProgress>(&event)) {
        seen.push_back("job " + (*job->job)["kind"].get<std::string>() + " " +
                       (*job->job)["status"].get<std::string>());
      } else if (const auto* changed = std::get_if<StateChanged>(&event)) {
        std::string text = "changed";
        // A change with no project ids renders as a bare "changed".
        for (const auto& id : changed->project_ids.value_or(std::vector<std::string>{})) {
          text += " " + id;
        }
        seen.push_back(text);
      }
    }
    return seen;
  }
  static std::string changed(std::int64_t project) { return "changed " + std::to_string(project); }

  std::vector<std::string> markets(std::int64_t project) {
    auto lock = engine_->db().lock().value();
    return ok(repos::list_project_markets(*lock, project));
  }

  std::int64_t last_job_ = 0;
};

TEST_F(ProjectJobsTest, AnAddedAppIsSetUpByAJobAndAnnouncedTwice) {
  // Surrounding spaces in the link are trimmed. Its country "gb" leads and the given "de" follows.
  ASSERT_TRUE(
      dispatch(api::ProjectAdd{.store = Store::Apple,
                               .app_id_or_url = " https://apps.apple.com/gb/app/calm/id571800810 ",
                               .markets = std::vector<std::string>{"de"}}));
  std::int64_t id = 0;
  {
    auto lock = engine_->db().lock().value();
    auto added = ok(repos::find_project_by_store_app(*lock, Store::Apple, "571800810"));
    ASSERT_TRUE(added);
    id = added->id;
  }
  EXPECT_EQ(markets(id), (std::vector<std::string>{"gb", "de"}));
  EXPECT_EQ(queued_tasks(), stored({task::SetupProject{id, true}}));
  // One job event, then a bare change, then the change of the new project.
  EXPECT_EQ(events(), (std::vector<std::string>{"job resync queued", "changed", changed(id)}));

  // The same app again, by its bare id and as a competitor.
  EXPECT_EQ(
      dispatch(api::ProjectAdd{
          .store = Store::Apple, .app_id_or_url = "571800810", .kind = api::AddKind::Competitor}),
      std::unexpected(ApiError(ErrorCode::Conflict, "571800810 is already tracked")));
  EXPECT_EQ(dispatch(api::ProjectAdd{.store = Store::Google, .app_id_or_url = "example"}),
            std::unexpected(ApiError::invalid_input("not a Google Play app URL: example")));
  // Refused adds queue and announce nothing.
  EXPECT_TRUE(queued_tasks().empty());
  EXPECT_TRUE(events().empty());
}

TEST_F(ProjectJobsTest, AddAllQueuesAJobOfTheStoreAndNoProject) {
  ASSERT_TRUE(dispatch(api::ProjectAddAll{.store = Store::Google}));
  EXPECT_EQ(queued_tasks(), stored({task::AddAll{Store::Google}}));
  // A store-wide job announces only a bare change.
  EXPECT_EQ(events(), (std::vector<std::string>{"job resync queued", "changed"}));
}

TEST_F(ProjectJobsTest, AddedMarketsAreLocalisedAndOtherChangesQueueNothing) {
  const std::int64_t project = add_project({"us", "de"});
  const std::string id = std::to_string(project);
  // " US " becomes "us" and the given order is kept. Only "jp" is new, so the Localize task names
  // just "jp".
  ASSERT_TRUE(dispatch(api::ProjectMarkets{.id = id, .markets = {"de", " US ", "jp"}}));
  EXPECT_EQ(markets(project), (std::vector<std::string>{"de", "us", "jp"}));
  EXPECT_EQ(queued_tasks(),
            stored({task::Localize{project, std::nullopt, std::vector<std::string>{"jp"}, true}}));
  EXPECT_EQ(events(), (std::vector<std::string>{"job localize queued", changed(project)}));

  // Dropping and reordering markets queues no job but still announces the change.
  ASSERT_TRUE(dispatch(api::ProjectMarkets{.id = id, .markets = {"us", "de"}}));
  EXPECT_EQ(markets(project), (std::vector<std::string>{"us", "de"}));
  EXPECT_TRUE(queued_tasks().empty());
  EXPECT_EQ(events(), (std::vector<std::string>{changed(project)}));

  const struct {
    std::vector<std::string> markets;
    std::string id;
    ApiError error;
  } refusals[] = {
      {{}, id, ApiError::invalid_input("keep at least one market")},
      {{"us", "xx"}, id, ApiError::invalid_input("unknown apple market \"xx\"")},
      {{"us"}, "x", ApiError::invalid_input("invalid project id \"x\"")},
      {{"us"}, "404", ApiError(ErrorCode::NotFound, "project 404 not found")},
  };
  for (const auto& c : refusals) {
    EXPECT_EQ(dispatch(api::ProjectMarkets{.id = c.id, .markets = c.markets}),
              std::unexpected(c.error));
  }
  // None of the refusals changed the stored markets.
  EXPECT_EQ(markets(project), (std::vector<std::string>{"us", "de"}));
  EXPECT_TRUE(queued_tasks().empty());
  EXPECT_TRUE(events().empty());
}

TEST_F(ProjectJobsTest, ResyncQueuesTheSetUpWithoutNewKeywords) {
  const std::int64_t project = add_project({"us"});
  // The leading space in the id is trimmed. A resync queues SetupProject with false, unlike the
  // true queued when an app is added.
  ASSERT_TRUE(dispatch(api::ProjectResync{.id = " " + std::to_string(project)}));
  EXPECT_EQ(queued_tasks(), stored({task::SetupProject{project, false}}));
  EXPECT_EQ(events(), (std::vector<std::string>{"job resync queued", changed(project)}));

  EXPECT_EQ(dispatch(api::ProjectResync{.id = "404"}),
            std::unexpected(ApiError(ErrorCode::NotFound, "project 404 not found")));
  EXPECT_TRUE(queued_tasks().empty());
}

TEST_F(ProjectJobsTest, AnAddedKeywordIsLocalisedWhereAskedOrSearchedAsTypedInEnglish) {
  const std::int64_t project = add_project({"de", "gb", "jp", "us"});
  const std::int64_t german = add_project({"de"});
  auto add = [&](std::int64_t to, std::string label, bool localize) {
    return dispatch(api::KeywordAdd{.project_id = std::to_string(to),
                                    .label = std::move(label),
                                    .localize = localize,
                                    .section = quor_core::KeywordSection::Idea});
  };
  auto keyword = [&](std::int64_t in, const std::string& label) {
    auto lock = engine_->db().lock().value();
    auto found = ok(repos::find_keyword_by_label(*lock, in, label));
    EXPECT_TRUE(found) << label;
    return found ? found->id : 0;
  };
  // The label is trimmed, collapsed and lowercased to "rain sounds".
  ASSERT_TRUE(add(project, " Rain   SOUNDS ", false));
  ASSERT_TRUE(add(project, "sleep", true));
  ASSERT_TRUE(add(german, "sleep", false));
  const std::vector<std::int64_t> rain = {keyword(project, "rain sounds")};
  const std::vector<std::int64_t> sleep = {keyword(project, "sleep")};
  const std::vector<std::int64_t> german_sleep = {keyword(german, "sleep")};
  // Without localization, the task names the project's gb and us markets, and the de-only project
  // gets an empty list. With localization, the task leaves markets unset.
  EXPECT_EQ(queued_tasks(),
            stored({task::Localize{project, rain, std::vector<std::string>{"gb", "us"}, true},
                    task::Localize{project, sleep, std::nullopt, true},
                    task::Localize{german, german_sleep, std::vector<std::string>{}, true}}));
  // Each add announces its job and, once, the project's change.
  auto seen = events();
  // Three adds, two events each.
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + 2),
            (std::vector<std::string>{"job localize queued", changed(project)}));

  // The normalized label already exists, so the add is refused.
  EXPECT_EQ(add(project, "rain sounds", true),
            std::unexpected(ApiError(ErrorCode::Conflict, "\"rain sounds\" is already tracked")));
  EXPECT_TRUE(queued_tasks().empty());
  EXPECT_TRUE(events().empty());
}

TEST_F(ProjectJobsTest, AiArmsCheckForAProviderFirstAndQueueNothingWithoutOne) {
  const ApiError no_ai(ErrorCode::AiNotConfigured,
                       "No AI provider is set up. Choose one in Settings › AI.",
                       ErrorAction::SetupAi);
  // The missing-provider error comes back even for the invalid id "abc" and the blank brief, so
  // the provider check runs before any validation.
  EXPECT_EQ(dispatch(api::KeywordsSuggest{.project_id = "abc"}), std::unexpected(no_ai));
  EXPECT_EQ(dispatch(api::ProjectBrainstorm{.store = Store::Apple, .brief = "  "}),
            std::unexpected(no_ai));
  EXPECT_EQ(dispatch(api::ProjectBrainstorm{.store = Store::Apple, .brief = "a calm app"}),
            std::unexpected(no_ai));
  EXPECT_TRUE(queued_tasks().empty());
  EXPECT_TRUE(events().empty());
  auto lock = engine_->db().lock().value();
  EXPECT_TRUE(ok(repos::list_projects(*lock)).empty());
}

TEST_F(ProjectJobsTest, RemovingStopsTheProjectsJobsThenDeletesIt) {
  const std::int64_t project = add_project({"us"}, {{"us", "run"}});
  const std::int64_t other = add_project({"us"});
  Gate& gate = new_gate();
  start_pump(gate.runner());
  enqueue(task::Check{project, std::nullopt, false});
  const auto other_job = enqueue(task::Check{other, std::nullopt, false});
  // Both check jobs, one per project, are held inside the gate.
  gate.wait_entered(2);
  // Waits behind the running job of its project.
  const auto waiting = enqueue(task::Popularity{project, std::nullopt});
  drain_events();
  LogCapture logs;

  // Removal deletes the project and its keywords at once, before the jobs finish.
  ASSERT_TRUE(dispatch(api::ProjectRemove{.id = std::to_string(project)}));
  {
    auto lock = engine_->db().lock().value();
    EXPECT_EQ(repos::get_project(*lock, project).error().message(),
              "project " + std::to_string(project) + " not found");
    EXPECT_TRUE(ok(repos::list_keywords(*lock, project)).empty());
  }
  // The waiting job was cancelled and the running one left its workflow.
  bool waiting_stopped = false;
  bool running_left = false;
  // HasFailure ends the loop if await_event fails, so the test cannot wait forever.
  while (!(waiting_stopped && running_left) && !HasFailure()) {
    const EngineEvent event = await_event([](const EngineEvent&) { return true; });
    if (const auto* job = std::get_if<JobProgress>(&event)) {
      waiting_stopped |=
          (*job->job)["id"] == std::to_string(waiting.id) && (*job->job)["status"] == "stopped";
    } else if (const auto* changed = std::get_if<StateChanged>(&event)) {
      // The running job leaving its workflow shows up as a change naming only this project.
      running_left |= changed->project_ids == std::vector{std::to_string(project)};
    }
  }
  // The other project's job keeps running.
  EXPECT_EQ(job(other_job.id).state, repos::JobState::Running);
  auto removed = logs.with_message("project removed");
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_EQ(storage::testing::field(removed[0], "project"), std::to_string(project));
  EXPECT_EQ(storage::testing::field(removed[0], "app"), "1");

  // A second removal finds nothing and logs nothing more.
  EXPECT_EQ(dispatch(api::ProjectRemove{.id = std::to_string(project)}),
            std::unexpected(ApiError(ErrorCode::NotFound,
                                     "project " + std::to_string(project) + " not found")));
  EXPECT_EQ(logs.with_message("project removed").size(), 1u);
  // Releases the held job so the fixture can shut down.
  gate.let_go(other_job.id);
}

TEST_F(ProjectJobsTest, TheLocalizeJobWritesPhrasesThenQueuesTheCheckOfItsMarkets) {
  const std::int64_t project = add_project({"us", "de"});
  std::int64_t keyword = 0;
  {
    auto lock = engine_->db().lock().value();
    keyword = ok(repos::insert_keyword(*lock, project, "sleep", repos::KeywordSource::Manual,
                                       quor_core::KeywordSection::Listing, clock_->now()))
                  .id;
  }
  // Sets the mark so later calls see only jobs queued by the runs below.
  queued_tasks();
  const JobCtx ctx(engine_, {}, 0);
  const auto bundle = engine_->asset_bundle();
  const std::vector<std::string> de = {"de"};
  // Localizing "de" writes one term and asks for a check of "de".
  ASSERT_TRUE(run_job_task(ctx, task::Localize{project, std::nullopt, de, true}, *bundle));
  // No keyword named: nothing to do, and no check asked for.
  ASSERT_TRUE(run_job_task(
      ctx, task::Localize{project, std::vector<std::int64_t>{}, std::nullopt, false}, *bundle));
  {
    auto lock = engine_->db().lock().value();
    auto terms = ok(repos::list_project_terms(*lock, project));
    ASSERT_EQ(terms.size(), 1u);
    EXPECT_EQ(terms[0].keyword_id, keyword);
    EXPECT_EQ(terms[0].country, "de");
    EXPECT_EQ(terms[0].phrase, "sleep");
  }
  // Only the first run queued a check, and only for the markets it localized.
  EXPECT_EQ(queued_tasks(), stored({task::Check{project, de, false}}));
}

}  // namespace
}  // namespace engine::jobs::testing
