/*
 * Tests how jobs get into the queue, and out of it, without running. It covers the rows and events
 * enqueue makes, the queueing actions that turn client requests into manual jobs, and the checks
 * on their ids. It also covers stopping queued and ended jobs, the dispatcher's events, the
 * runner's first checks and the parallel limit setting. Stored tasks are compared by reading the
 * row's JSON payload back into a task, so each case checks the whole round trip through the
 * serializer.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/dispatch/dispatch.h"
#include "engine/jobs/enqueue.h"
#include "engine/jobs/job_task_json.h"
#include "engine/jobs/parallel_limit.h"
#include "engine/jobs/queue_commands.h"
#include "engine/jobs/stop_job.h"
#include "engine/workflows/run_job_task.h"
#include "libs/engine/tests/jobs_fixture.h"
#include "quor-core/json/record.h"
#include "storage/repos/jobs.h"
#include "storage/repos/keywords.h"

namespace engine::jobs::testing {
namespace {

namespace repos = storage::repos;
using jobs::JobKind;
using workflows::run_job_task;

JobTask stored_task(const repos::JobRow& row) {
  // A row without a payload is read as the text null, which read_job_task refuses. The EXPECTs
  // flag it, and a default Brainstorm is returned so the comparison fails instead of the test
  // crashing.
  const auto value = quor_core::json::read_text<nlohmann::json>(row.payload.value_or("null"));
  EXPECT_TRUE(value.has_value());
  auto task = read_job_task(value.value_or(nullptr));
  EXPECT_TRUE(task.has_value()) << task.error().text;
  return task.value_or(task::Brainstorm{});
}

TEST_F(JobsTest, EnqueuedJobsCarryTheirKindProjectUnitsAndTask) {
  // The project tracks markets us and de, with keyword a in us, b in de and c in fr, a market the
  // project does not track.
  const auto tracked = add_project({"us", "de"}, {{"us", "a"}, {"de", "b"}, {"fr", "c"}});
  const auto empty = add_project({"us"});
  // Check and Popularity count two units, the a/us and b/de pairs, even when the task names only
  // us. A project with no keywords still gets one unit. Setting up a project and adding all apps
  // are both Resync jobs with one unit.
  const struct {
    JobTask task;
    bool manual;
    JobKind kind;
    std::optional<std::int64_t> project;
    std::uint32_t units;
  } cases[] = {
      // Pairs in the project's markets, whatever markets the task picks.
      {task::Check{tracked, std::vector<std::string>{"us"}, true}, true, JobKind::Check, tracked,
       2},
      {task::Popularity{tracked, std::nullopt}, true, JobKind::Popularity, tracked, 2},
      {task::Check{empty, std::nullopt, false}, false, JobKind::Check, empty, 1},
      {task::SetupProject{tracked, true}, true, JobKind::Resync, tracked, 1},
      {task::AddAll{quor_core::Store::Google}, true, JobKind::Resync, std::nullopt, 1},
      {task::Import{"k.csv", quor_core::ImportFormat::Csv, std::nullopt, std::nullopt}, true,
       JobKind::Import, std::nullopt, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(job_task_to_value(c.task).dump());
    const auto row = enqueue(c.task, c.manual);
    EXPECT_EQ(row.state, repos::JobState::Queued);
    EXPECT_EQ(row.kind, to_text(c.kind));
    EXPECT_EQ(row.project_id, c.project);
    EXPECT_EQ(row.manual, c.manual);
    EXPECT_EQ(row.total_units, c.units);
    // Each row is stamped with the fake clock's current time and stores the task's JSON text as
    // its payload.
    EXPECT_EQ(row.created_at, clock_->now());
    EXPECT_EQ(row.payload, job_task_to_value(c.task).dump());
  }
}

TEST_F(JobsTest, AnEnqueuedJobIsAnnouncedAndWakesThePump) {
  const auto row = enqueue(task::Brainstorm{add_project({"us"})});
  const auto events = job_events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["id"], std::to_string(row.id));
  EXPECT_EQ(events[0]["status"], "queued");
  // The label joins the task's title with the project's name.
  EXPECT_EQ(events[0]["label"], "Brainstorming \u00b7 App");
  // A zero wait succeeds here only because enqueue already signalled the pump's wake.
  EXPECT_TRUE(engine_->pump_wake().wait_for(std::chrono::nanoseconds::zero()));
}

TEST_F(JobsTest, QueueingActionsQueueTheirTaskAsAManualJob) {
  const auto project = add_project({"us", "de"});
  std::int64_t keyword = 0;
  {
    auto lock = engine_->db().lock().value();
    keyword = storage::testing::ok(
                  repos::insert_keyword(*lock, project, "run", repos::KeywordSource::Manual,
                                        quor_core::KeywordSection::Listing, clock_->now()))
                  .id;
  }
  // The id text carries spaces and a plus sign, which the queueing actions accept.
  const std::string id = " +" + std::to_string(project) + " ";
  const std::vector<std::string> de = {"de"};
  // Each action is paired with the task it must store. Options left out take defaults: the first
  // check gets force false, and the optimizer localize gets a false flag and the Markets scope.
  // The assistant's question is stored unchanged, spaces included.
  const struct {
    std::function<std::expected<std::int64_t, ApiError>()> queue;
    JobTask task;
  } cases[] = {
      {[&] {
         return queue_check_run(*engine_, {id, std::nullopt, std::nullopt});
       },
       task::Check{project, std::nullopt, false}},
      {[&] {
         return queue_check_run(*engine_, {id, de, true});
       },
       task::Check{project, de, true}},
      {[&] {
         // The keyword localize takes a keyword id rather than a project id, and the stored task
         // names the keyword's project.
         return queue_keyword_localize(*engine_, {std::to_string(keyword), de});
       },
       task::Localize{project, std::vector<std::int64_t>{keyword}, de, true}},
      {[&] {
         return queue_keywords_suggest(*engine_, {id, 3, std::nullopt});
       },
       task::Suggest{project, 3, std::nullopt}},
      {[&] {
         return queue_popularity_fetch(*engine_, {id, de});
       },
       task::Popularity{project, de}},
      {[&] {
         return queue_optimizer_start(*engine_,
                                      {id, "en-US", "calm", quor_core::AiProviderId::Codex});
       },
       task::OptimizerStart{project, "en-US", "calm", quor_core::AiProviderId::Codex}},
      {[&] {
         return queue_optimizer_more(*engine_, {id, 2, std::nullopt});
       },
       task::OptimizerMore{project, 2, std::nullopt}},
      {[&] {
         return queue_optimizer_localize(*engine_, {id, std::nullopt, std::nullopt, {}, {}});
       },
       task::OptimizerLocalize{project, std::nullopt, std::nullopt, false,
                               api::LocalizeScope::Markets}},
      {[&] {
         return queue_optimizer_copy_rewrite(
             *engine_, {id, std::vector{api::CopyField::Description}, std::nullopt, std::nullopt});
       },
       task::OptimizerCopy{project, std::vector{api::CopyField::Description}, std::nullopt,
                           std::nullopt}},
      {[&] {
         return queue_assistant_ask(
             *engine_, {id, "  hi  ", quor_core::AssistantScope::Keywords, std::nullopt});
       },
       task::Assistant{project, "  hi  ", quor_core::AssistantScope::Keywords, std::nullopt}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(job_task_to_value(c.task).dump());
    const auto queued = c.queue();
    ASSERT_TRUE(queued.has_value()) << queued.error().message;
    // Every action returns the project id of the job it queued.
    EXPECT_EQ(*queued, project);
    auto lock = engine_->db().lock().value();
    // list_recent_jobs lists the newest job first, so at(0) is the one just queued.
    const auto newest = storage::testing::ok(repos::list_recent_jobs(*lock)).at(0);
    EXPECT_TRUE(newest.manual);
    EXPECT_EQ(stored_task(newest), c.task);
  }
}

TEST_F(JobsTest, QueueingActionsRefuseBadOrUnknownIdsAndQueueNothing) {
  // A non-number and zero are invalid ids. A well-formed id with no row is not found, whether it
  // names a project or a keyword.
  const struct {
    std::function<std::expected<std::int64_t, ApiError>()> queue;
    ApiError error;
  } cases[] = {
      {[&] {
         return queue_popularity_fetch(*engine_, {"abc", std::nullopt});
       },
       ApiError::invalid_input("invalid project id \"abc\"")},
      {[&] {
         return queue_keywords_suggest(*engine_, {"0", std::nullopt, std::nullopt});
       },
       ApiError::invalid_input("invalid project id \"0\"")},
      {[&] {
         return queue_optimizer_more(*engine_, {"999", 1, std::nullopt});
       },
       ApiError(ErrorCode::NotFound, "project 999 not found")},
      {[&] {
         return queue_keyword_localize(*engine_, {"999", std::nullopt});
       },
       ApiError(ErrorCode::NotFound, "keyword 999 not found")},
  };
  for (const auto& c : cases) EXPECT_EQ(c.queue(), std::unexpected(c.error));
  // None of the refused actions queued anything, so no job event was sent.
  EXPECT_TRUE(job_events().empty());
}

TEST_F(JobsTest, StoppingAQueuedJobCancelsItOnceAndAFinishedJobStaysAsItIs) {
  const auto queued = enqueue(task::Brainstorm{add_project({"us"})});
  job_events();
  // The clock moves 2 s so that finished_at can be told apart from the creation time and from a
  // second stop.
  clock_->advance(std::chrono::seconds(2));
  ASSERT_TRUE(stop_job(*engine_, std::to_string(queued.id)).has_value());
  const auto stopped = job(queued.id);
  EXPECT_EQ(stopped.state, repos::JobState::Cancelled);
  EXPECT_EQ(stopped.finished_at, clock_->now());
  const auto events = job_events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["status"], "stopped");

  clock_->advance(std::chrono::seconds(2));
  // A second stop succeeds but changes nothing: finished_at keeps its first value and no event is
  // sent.
  ASSERT_TRUE(stop_job(*engine_, std::to_string(queued.id)).has_value());
  EXPECT_EQ(job(queued.id).finished_at, stopped.finished_at);
  EXPECT_TRUE(job_events().empty());

  // An unknown numeric id is not found, while a non-numeric one is invalid input.
  EXPECT_EQ(stop_job(*engine_, "99"),
            std::unexpected(ApiError(ErrorCode::NotFound, "job 99 not found")));
  EXPECT_EQ(stop_job(*engine_, "abc"),
            std::unexpected(ApiError::invalid_input("invalid job id \"abc\"")));
}

TEST_F(JobsTest, TheDispatcherQueuesAndStopsJobsAndAnnouncesTheChange) {
  const auto project = add_project({"us"});
  ASSERT_TRUE(dispatch_action(*engine_, api::CheckRun{.project_id = std::to_string(project)},
                              /*from_agent=*/false, {}));
  auto events = drain_events();
  // Queueing through the dispatcher gives one job event, then a state change naming the project.
  ASSERT_EQ(events.size(), 2u);
  const auto queued = *std::get<JobProgress>(events[0]).job;
  EXPECT_EQ(queued["kind"], "check");
  EXPECT_EQ(events[1], EngineEvent(StateChanged{std::vector{std::to_string(project)}}));

  // The job id is taken from the queued event, as a client would take it.
  ASSERT_TRUE(dispatch_action(*engine_, api::JobStop{.job_id = queued["id"]}, false, {}));
  events = drain_events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ((*std::get<JobProgress>(events[0]).job)["status"], "stopped");
  // The stop's state change names no project.
  EXPECT_EQ(events[1], EngineEvent(StateChanged{}));
}

TEST_F(JobsTest, TheRunnerReadsTheProjectFirstAndPublishingNeedsAConsole) {
  const auto project = add_project({"us"});
  // The runner is called directly, outside the pump, with a context holding a default stop token
  // and job id 0.
  const JobCtx ctx(engine_, {}, 0);
  const auto bundle = engine_->asset_bundle();
  // An unknown project is reported as not found before the task itself runs.
  EXPECT_EQ(run_job_task(ctx, task::Check{999, std::nullopt, false}, *bundle),
            std::unexpected(ApiError(ErrorCode::NotFound, "project 999 not found")));
  // Publishing with no store console connected fails with that code; the message is not checked.
  EXPECT_EQ(run_job_task(ctx, task::Publish{project, "1.0"}, *bundle).error().code,
            ErrorCode::ConsoleNotConnected);
}

TEST_F(JobsTest, AFollowUpCheckIsAManualCheckOfTheGivenMarkets) {
  const auto project = add_project({"us", "de"});
  // A follow-up check is manual, with force false and only the given markets.
  ASSERT_TRUE(queue_follow_up_check(*engine_, project, std::vector<std::string>{"de"}));
  auto lock = engine_->db().lock().value();
  const auto row = storage::testing::ok(repos::list_recent_jobs(*lock)).at(0);
  EXPECT_TRUE(row.manual);
  // The payload text has its keys in alphabetical order.
  EXPECT_EQ(row.payload, R"({"force":false,"markets":["de"],"project_id":)" +
                             std::to_string(project) + R"(,"task":"check"})");
}

TEST_F(JobsTest, TheParallelLimitIsTheSettingWithinOneToFourElseTwo) {
  // With no setting the limit is 2. A setting of 0 becomes 1, 3 stays 3 and 7 is capped at 4.
  EXPECT_EQ(parallel_limit(*engine_), 2u);
  const std::pair<std::uint32_t, std::uint32_t> cases[] = {{0, 1}, {1, 1}, {3, 3}, {7, 4}};
  for (const auto& [setting, limit] : cases) {
    set_parallel_apps(setting);
    EXPECT_EQ(parallel_limit(*engine_), limit) << setting;
  }
}

}  // namespace
}  // namespace engine::jobs::testing
