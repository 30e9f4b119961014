/*
 * Tests the context a running job's workflow uses to report progress and to pause when the store
 * throttles it. The fixture's running_job claims a queued job as the pump would and ties a context
 * to a stop source the test controls, so a stop can be requested mid-run. Progress is checked both
 * in the stored row and in the job events. Pauses are checked through the fake clock's recorded
 * sleeps, the event notes and the engine's pause registry.
 */
#include <gtest/gtest.h>

#include "engine/jobs/job_ctx.h"
#include "libs/engine/tests/jobs_fixture.h"
#include "storage/repos/jobs.h"

namespace engine::jobs::testing {
namespace {

namespace repos = storage::repos;
using std::chrono::minutes;

class JobCtxTest : public JobsTest {
 protected:
  // A job the pump would have claimed, and the context of its run.
  JobCtx running_job() {
    const auto queued = enqueue(task::Brainstorm{add_project({"us"})});
    // The claim needs the database lock, and the row must be Running for progress to be accepted.
    auto lock = engine_->db().lock().value();
    storage::testing::ok(repos::claim_job(*lock, queued.id, clock_->now()));
    return JobCtx(engine_, stop_.get_token(), queued.id);
  }

  std::stop_source stop_;
};

TEST_F(JobCtxTest, ProgressIsWrittenAndSentUntilTheJobIsStopped) {
  const JobCtx ctx = running_job();
  // Drains the queued event from enqueue, so only progress events are counted below.
  job_events();
  ASSERT_TRUE(ctx.report_progress(0, 3, "Reading the store listing").has_value());
  ASSERT_TRUE(ctx.report_progress(7, 5, std::nullopt).has_value());
  const auto events = job_events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["message"], "Reading the store listing");
  EXPECT_EQ(events[0]["total"], 3);
  EXPECT_EQ(events[1]["done"], 7);
  EXPECT_EQ(events[1]["total"], 7);  // raised to done
  EXPECT_EQ(events[1]["message"], nullptr);

  stop_.request_stop();
  // Once a stop is requested, the report fails as cancelled before the job is looked up. Even job
  // id 0, which does not exist, gets cancelled rather than not found, and nothing is written or
  // sent.
  EXPECT_EQ(ctx.report_progress(8, 8, "late"), std::unexpected(cancelled_error()));
  EXPECT_EQ(JobCtx(engine_, stop_.get_token(), 0).report_progress(1, 1, std::nullopt),
            std::unexpected(cancelled_error()));
  EXPECT_EQ(job(ctx.job_id()).done_units, 7u);
  EXPECT_TRUE(job_events().empty());
}

TEST_F(JobCtxTest, ProgressOfAJobNoLongerRunningFails) {
  const JobCtx ctx = running_job();
  {
    auto lock = engine_->db().lock().value();
    storage::testing::ok(
        repos::finish_job(*lock, ctx.job_id(), repos::JobState::Done, std::nullopt, clock_->now()));
  }
  // A job that has ended refuses progress as a conflict naming its state; an unknown id with a
  // never-stopped token is not found.
  EXPECT_EQ(ctx.report_progress(1, 1, std::nullopt),
            std::unexpected(
                ApiError(ErrorCode::Conflict, "job " + std::to_string(ctx.job_id()) + " is done")));
  EXPECT_EQ(JobCtx(engine_, {}, 999).report_progress(1, 1, std::nullopt),
            std::unexpected(ApiError(ErrorCode::NotFound, "job 999 not found")));
}

TEST_F(JobCtxTest, ThrottlesInARowPauseLongerUntilTheSeventhGivesUp) {
  const JobCtx ctx = running_job();
  job_events();
  // Each note moves on by the sleep before it, 2, 5, 10, 15 and 30 minutes, so each recorded sleep
  // advances the fake clock.
  const std::vector<std::string> notes = {"Paused until 22:14", "Paused until 22:16",
                                          "Paused until 22:21", "Paused until 22:31",
                                          "Paused until 22:46", "Paused until 23:16"};
  const ApiError throttled(ErrorCode::RateLimited, "slow down");
  for (const std::string& note : notes) {
    ASSERT_TRUE(ctx.pause_for_throttle(throttled).has_value());
    const auto events = job_events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["message"], note);
    // Characters 11 to 15 of the ISO timestamp are the hours and minutes, which must match the
    // time in the note.
    EXPECT_EQ(events[0]["pausedUntil"].get<std::string>().substr(11, 5), note.substr(13));
  }
  EXPECT_EQ(clock_->sleeps(),
            (std::vector<std::chrono::nanoseconds>{minutes(1), minutes(2), minutes(5), minutes(10),
                                                   minutes(15), minutes(30)}));
  // The seventh throttle in a row gives up with the store's message wrapped, and leaves no pause
  // recorded for the job.
  EXPECT_EQ(ctx.pause_for_throttle(throttled),
            std::unexpected(ApiError(ErrorCode::RateLimited,
                                     "The store keeps throttling requests: slow down")));
  EXPECT_EQ(engine_->pauses().paused_until(ctx.job_id()), std::nullopt);

  // A store answer in between starts the ladder again.
  ctx.reset_throttle_streak();
  // After the reset, the next pause is back on the first rung of one minute.
  ASSERT_TRUE(ctx.pause_for_throttle(throttled).has_value());
  EXPECT_EQ(clock_->sleeps().back(), minutes(1));
}

TEST_F(JobCtxTest, PausesFollowTheEngineScaleAndEndWhenTheJobIsStopped) {
  config_.throttle_pause_scale = 5;
  // The engine is reopened with the new scale before the job is made, so the job's context uses
  // it; the first pause becomes five minutes where the default gave one.
  open_engine(config_);
  clock_->advance(std::chrono::hours(1) + minutes(44) + std::chrono::seconds(10));  // 23:57:30
  const JobCtx ctx = running_job();
  job_events();
  ASSERT_TRUE(ctx.pause_for_throttle(ApiError(ErrorCode::RateLimited, "slow")).has_value());
  EXPECT_EQ(clock_->sleeps(), std::vector<std::chrono::nanoseconds>{minutes(5)});
  // The five-minute pause crosses midnight, and the note shows the new hour and minute with the
  // seconds cut.
  EXPECT_EQ(job_events().at(0)["message"], "Paused until 00:02");

  stop_.request_stop();
  // A stopped job's pause ends as cancelled and clears the job's entry in the pause registry.
  EXPECT_EQ(ctx.pause_for_throttle(ApiError(ErrorCode::RateLimited, "slow")),
            std::unexpected(cancelled_error()));
  EXPECT_EQ(engine_->pauses().paused_until(ctx.job_id()), std::nullopt);
}

}  // namespace
}  // namespace engine::jobs::testing
