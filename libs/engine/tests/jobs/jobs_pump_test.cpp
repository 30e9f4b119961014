/*
 * Tests the job pump: the order and limits under which queued jobs start, and what is recorded and
 * announced when a job ends. It also covers how a crash, an unreadable task or a stop ends a job,
 * and what a restart does with work an earlier process left unfinished. Most tests hand the pump a
 * gate's runner, which records each job as it enters and holds it until the test lets it go, so
 * the test decides when each job ends. The fixture's fake clock and event queue let the tests
 * check times and events without real waiting.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "engine/jobs/job_ctx.h"
#include "engine/jobs/stop_job.h"
#include "libs/engine/tests/jobs_fixture.h"
#include "storage/repos/imports.h"
#include "storage/repos/jobs.h"

namespace engine::jobs::testing {
namespace {

namespace repos = storage::repos;
using repos::JobState;

// A workflow result with no error, for runners that should simply finish.
std::expected<void, ApiError> succeed() {
  return {};
}

TEST_F(JobsTest, JobsStartInQueueOrderOneAtATimeUnderALimitOfOne) {
  set_parallel_apps(0);  // read as 1
  const auto big = add_project({"us"}, {{"us", "a"}, {"us", "b"}, {"us", "c"}});
  const auto small = add_project({"us"}, {{"us", "d"}});
  const auto scheduled = enqueue(task::Check{small, std::nullopt, false}, /*manual=*/false);
  const auto older_and_bigger = enqueue(task::Check{big, std::nullopt, false});
  const auto smaller = enqueue(task::Brainstorm{small});
  Gate& gate = new_gate();
  start_pump(gate.runner());

  // Under a limit of one, the manual brainstorm of the small project runs first and the older
  // manual check of the big project second. The scheduled check runs last, though it was queued
  // first.
  const std::vector expected = {smaller.id, older_and_bigger.id, scheduled.id};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // Each job must be let go before the next can enter, since only one runs at a time.
    // wait_entered returns the ids entered so far, with the newest last.
    EXPECT_EQ(gate.wait_entered(i + 1).back(), expected[i]);
    gate.let_go(expected[i]);
  }
  // The last job's done event shows the whole queue ran through.
  await_job_event(scheduled.id, "done");
}

TEST_F(JobsTest, TwoJobsOfOneProjectNeverRunAtOnce) {
  set_parallel_apps(3);
  const auto a = add_project({"us"});
  const auto b = add_project({"us"});
  const auto first_of_a = enqueue(task::Brainstorm{a});
  const auto second_of_a = enqueue(task::Brainstorm{a});
  const auto of_b = enqueue(task::Brainstorm{b});
  Gate& gate = new_gate();
  start_pump(gate.runner());
  auto started = gate.wait_entered(2);
  // The two starts may come in either order, so they are sorted before comparing.
  std::ranges::sort(started);
  EXPECT_EQ(started, (std::vector{first_of_a.id, of_b.id}));

  // A later job starting shows that the pump passed the second job of A over.
  const auto without_project = enqueue(task::AddAll{quor_core::Store::Apple});
  EXPECT_EQ(gate.wait_entered(3).back(), without_project.id);
  // Even with room for three, A's second job stays queued while A's first one runs.
  EXPECT_EQ(job(second_of_a.id).state, JobState::Queued);

  // The end of A's first job wakes the pump (it polls only hourly here).
  gate.let_go(first_of_a.id);
  EXPECT_EQ(gate.wait_entered(4).back(), second_of_a.id);
  // Every held job is let go, so each can end before the test does.
  for (auto id : {second_of_a.id, of_b.id, without_project.id}) gate.let_go(id);
  await_job_event(second_of_a.id, "done");
}

TEST_F(JobsTest, AnEndingJobIsRecordedThenItsProjectIsAnnounced) {
  const auto project = add_project({"us"});
  const auto queued = enqueue(task::Brainstorm{project});
  Gate& gate = new_gate();
  start_pump(gate.runner());
  gate.wait_entered(1);
  // 1.5 s pass on the fake clock while the job is held, and this becomes the job's recorded
  // duration.
  clock_->advance(std::chrono::milliseconds(1500));
  gate.let_go(queued.id);

  const auto done = await_job_event(queued.id, "done");
  EXPECT_EQ(done["finishedAt"], "2023-11-14T22:13:21Z");
  EXPECT_EQ(done["error"], nullptr);
  EXPECT_EQ(job(queued.id).duration_ms, 1500);
  // The first event after the done event is the project's state change, so the job is recorded and
  // announced before its project.
  const auto next = await_event([](const EngineEvent&) { return true; });
  EXPECT_EQ(next, EngineEvent(StateChanged{std::vector<std::string>{std::to_string(project)}}));
}

TEST_F(JobsTest, AThrowingWorkflowFailsOnlyItsJob) {
  const auto project = add_project({"us"});
  const auto throws = enqueue(task::Brainstorm{project});
  const auto fine = enqueue(task::Brainstorm{project});
  storage::testing::LogCapture logs;
  start_pump([&](const JobCtx& ctx, const JobTask&, const AssetBundle&) {
    // Only this job's workflow throws. The other job of the same project still runs to done
    // afterwards, so the crash also frees the project.
    if (ctx.job_id() == throws.id) throw std::runtime_error("boom");
    return succeed();
  });
  // The job's error shows a fixed text, while the exception's own message goes only to the single
  // log entry.
  EXPECT_EQ(await_job_event(throws.id, "failed")["error"], "the job crashed unexpectedly");
  await_job_event(fine.id, "done");
  const auto crashed = logs.with_message("job crashed");
  ASSERT_EQ(crashed.size(), 1u);
  EXPECT_EQ(storage::testing::field(crashed[0], "error"), "boom");
}

TEST_F(JobsTest, AJobWhoseTaskCannotBeReadFailsBeforeAnyWorkflowRuns) {
  const struct {
    std::optional<nlohmann::json> payload;
    std::string error;
  } cases[] = {
      {std::nullopt, "job has no payload"},
      {nlohmann::json(nullptr), "invalid type: null, expected internally tagged enum JobTask"},
      {nlohmann::json{{"task", "nope"}},
       "unknown variant `nope`, expected one of `setup_project`, `brainstorm`, `add_all`, "
       "`suggest`, `localize`, `check`, `popularity`, `optimizer_start`, `optimizer_more`, "
       "`optimizer_localize`, `optimizer_copy`, `publish`, `creative`, `assistant`, `import`"},
  };
  set_parallel_apps(1);  // one after the other: their events in queue order
  std::vector<std::int64_t> ids;
  // insert_raw_job stores the payload as given, so it can be missing, null or an unknown task.
  for (const auto& c : cases) ids.push_back(insert_raw_job(c.payload).id);
  // Atomic because the test reads the count while the pump may be calling the workflow.
  std::atomic<int> workflows = 0;
  start_pump([&](const JobCtx&, const JobTask&, const AssetBundle&) {
    ++workflows;
    return succeed();
  });
  for (std::size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(await_job_event(ids[i], "failed")["error"], cases[i].error);
  }
  // Each of these failures comes before any workflow call, so the count stays zero.
  EXPECT_EQ(workflows, 0);
}

TEST_F(JobsTest, StoppingARunningJobRecordsItCancelledShownAsStopped) {
  const auto queued = enqueue(task::Brainstorm{add_project({"us"})});
  Gate& gate = new_gate();
  start_pump(gate.runner());
  gate.wait_entered(1);
  // The stop ends the held run: its event reads stopped with no error, the row is Cancelled, and
  // its run time is still recorded.
  ASSERT_TRUE(stop_job(*engine_, std::to_string(queued.id)).has_value());
  EXPECT_EQ(await_job_event(queued.id, "stopped")["error"], nullptr);
  const auto row = job(queued.id);
  EXPECT_EQ(row.state, JobState::Cancelled);
  EXPECT_TRUE(row.duration_ms.has_value());
}

class RestartTest : public JobsTest {
 protected:
  // Starts the program again: the job is the first to run, and runs to its end.
  void expect_to_run_first_after_restart(std::int64_t job_id) {
    // After the restart, the job must be the only entry at first, and must then run to done.
    restart();
    Gate& gate = new_gate();
    start_pump(gate.runner());
    EXPECT_EQ(gate.wait_entered(1), std::vector{job_id});
    gate.let_go(job_id);
    await_job_event(job_id, "done");
  }
};

TEST_F(RestartTest, AJobInterruptedByTheExitRunsAgain) {
  const auto queued = enqueue(task::Brainstorm{add_project({"us"})});
  Gate& gate = new_gate();
  start_pump(
      [&](const JobCtx& ctx, const JobTask&, const AssetBundle&) -> std::expected<void, ApiError> {
        // Progress is reported before the hold, so the requeue below can be seen to clear it.
        TRY(ctx.report_progress(1, 3, "Halfway"));
        return gate.hold(ctx);
      });
  gate.wait_entered(1);
  // Stopping the pump while the job is held is an exit, not a user stop, so the job goes back to
  // queued.
  stop_pump();
  const auto requeued = await_job_event(queued.id, "queued");
  // The requeued job keeps no start time, done units or message from its run.
  EXPECT_EQ(requeued["startedAt"], nullptr);
  EXPECT_EQ(requeued["done"], 0);
  EXPECT_EQ(requeued["message"], nullptr);
  expect_to_run_first_after_restart(queued.id);
}

TEST_F(RestartTest, AnImportLeftUnfinishedByAnEndedProcessIsMarkedFailed) {
  std::int64_t import_id = 0;
  {
    auto lock = engine_->db().lock().value();
    // An import record left unfinished, as a process that ended during the import would leave it.
    import_id = storage::testing::ok(repos::insert_import(*lock, quor_core::ImportFormat::Csv,
                                                          "list.csv", std::nullopt, clock_->now()))
                    .id;
  }
  restart();
  // Starting the pump after a restart is enough for the unfinished import to be marked failed with
  // the interrupted text.
  start_pump(new_gate().runner());
  auto lock = engine_->db().lock().value();
  const auto record = storage::testing::ok(repos::get_import(*lock, import_id));
  EXPECT_EQ(record.state, repos::ImportState::Failed);
  EXPECT_EQ(record.error, kImportInterrupted);
}

TEST_F(RestartTest, AJobLeftRunningByAnEndedProcessRunsAgain) {
  const auto queued = enqueue(task::Brainstorm{add_project({"us"})});
  {
    auto lock = engine_->db().lock().value();
    // Claiming the job directly marks it running with no pump, as a process that ended mid-run
    // would leave it.
    storage::testing::ok(repos::claim_job(*lock, queued.id, clock_->now()));
  }
  expect_to_run_first_after_restart(queued.id);
}

// The user's stop stands even when the exit comes before the workflow
// notices it; a success during the exit stands too.
TEST_F(JobsTest, TheExitRequeuesOnlyJobsItAloneStopped) {
  const auto project = add_project({"us"});
  const auto stopped = enqueue(task::Brainstorm{project});
  const auto succeeds = enqueue(task::AddAll{quor_core::Store::Apple});
  // This gate does not return on a stop, so the user's stop and the exit both land while both
  // workflows are still held.
  Gate& gate = new_gate(/*heed_stop=*/false);
  start_pump([&](const JobCtx& ctx, const JobTask&, const AssetBundle&) {
    auto held = gate.hold(ctx);
    // The hold's result is ignored for the job meant to succeed, so it returns success even after
    // the exit is requested.
    return ctx.job_id() == succeeds.id ? succeed() : held;
  });
  gate.wait_entered(2);
  ASSERT_TRUE(stop_job(*engine_, std::to_string(stopped.id)).has_value());
  // The exit is requested after the user's stop, and the stopped job must stay stopped rather than
  // be requeued.
  engine_->shutdown().request_stop();
  gate.let_go(stopped.id);
  await_job_event(stopped.id, "stopped");
  gate.let_go(succeeds.id);
  await_job_event(succeeds.id, "done");
}

}  // namespace
}  // namespace engine::jobs::testing
