/*
 * Tests the jobs repository: inserting jobs, ordering the active queue, choosing the next queued
 * job outside busy projects, listing recent jobs and finished runs, summing missed automatic runs,
 * and the guarded moves between states. claim_job moves a queued job to running, finish_job and
 * cancel_queued_job end it, and requeue_job puts a running one back; each refuses or skips a job
 * in the wrong state, so tests call them in order to set up each state. The fixture's insert()
 * queues a manual job with no project, and at() turns Unix milliseconds into time points.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "libs/storage/tests/storage_fixture.h"
#include "storage/own/sql_access.h"
#include "storage/repos/jobs.h"

namespace storage::repos {
namespace {

using storage::testing::ok;
using storage::testing::query_int;

quor_core::TimePoint at(std::int64_t millis) {
  return quor_core::from_unix_millis(millis);
}

class JobsTest : public storage::testing::StorageTest {
 protected:
  JobRow insert(std::string kind = "check", bool manual = true, std::uint32_t units = 1,
                std::int64_t created = 1'000, const nlohmann::json* payload = nullptr) {
    // Fields follow NewJob's order: kind, project (none here), manual flag, an integer left at 0,
    // payload pointer and total units.
    NewJob job{std::move(kind), std::nullopt, manual, 0, payload, units};
    auto row = insert_job(conn(), job, at(created));
    EXPECT_TRUE(row) << row.error().message();
    // A failed insert is reported without stopping the test, and an empty JobRow comes back
    // instead.
    return row.value_or(JobRow{});
  }
  std::vector<std::int64_t> ids(const std::vector<JobRow>& rows) {
    std::vector<std::int64_t> out;
    for (const JobRow& r : rows) out.push_back(r.id);
    return out;
  }
};

TEST_F(JobsTest, InsertStoresTheKindTrimmedAndThePayloadCompact) {
  const nlohmann::json payload = {
      {"task", "check"}, {"project_id", 12}, {"force", false}, {"markets", nullptr}};
  const JobRow row = insert("  check ", false, 7, 1'000, &payload);
  EXPECT_EQ(row.kind, "check");
  EXPECT_EQ(row.state, JobState::Queued);
  EXPECT_FALSE(row.manual);
  EXPECT_EQ(row.done_units, 0u);
  EXPECT_EQ(row.total_units, 7u);
  EXPECT_EQ(row.created_at, at(1'000));
  EXPECT_EQ(row.started_at, std::nullopt);
  // nlohmann::json keeps object keys sorted, so the compact text lists force, markets, project_id
  // and task in that order whatever order they were written in, and the null value stays null.
  EXPECT_EQ(row.payload, R"({"force":false,"markets":null,"project_id":12,"task":"check"})");
  EXPECT_EQ(insert().payload, std::nullopt);

  // A kind of only spaces trims to empty and is refused.
  EXPECT_EQ(insert_job(conn(), NewJob{"   "}, at(1)).error().message(),
            "invalid input: job kind must not be empty");
  EXPECT_EQ(get_job(conn(), 999).error().message(), "job 999 not found");
}

TEST_F(JobsTest, ActiveJobsComeInQueueOrder) {
  const JobRow a = insert("check", true, 40, 1'000);
  const JobRow b = insert("check", false, 5, 1'000);
  const JobRow c = insert("check", true, 10, 1'000);
  const JobRow d = insert("check", true, 100, 5'000);
  ASSERT_TRUE(claim_job(conn(), d.id, at(6'000)));
  const JobRow later = insert("check", true, 10, 2'000);
  const JobRow same_time = insert("check", true, 10, 1'000);
  const JobRow done = insert("check", true, 1, 0);
  ASSERT_TRUE(finish_job(conn(), done.id, JobState::Done, std::nullopt, at(1)));
  // Queue order traced: the running d comes first; then manual before automatic, so b is last
  // despite its 5 units; then fewer total units, so c, same_time and later (10) precede a (40);
  // then earlier creation, so later (2000) follows the two at 1000; then lower id, so c precedes
  // same_time. The done job is left out.
  EXPECT_EQ(ids(ok(list_active_jobs(conn()))),
            (std::vector<std::int64_t>{d.id, c.id, same_time.id, later.id, a.id, b.id}));
}

TEST_F(JobsTest, TheNextQueuedJobIsTheFirstInQueueOrderOfAProjectNotBusy) {
  const std::int64_t one = add_project("1");
  const std::int64_t two = add_project("2");
  const auto queue = [&](std::optional<std::int64_t> project, std::uint32_t units) {
    auto row = insert_job(conn(), NewJob{"check", project, true, 0, nullptr, units}, at(1'000));
    EXPECT_TRUE(row) << row.error().message();
    return row.value_or(JobRow{}).id;
  };
  const std::int64_t running = queue(one, 1);
  ASSERT_TRUE(claim_job(conn(), running, at(2'000)));
  const std::int64_t first_of_one = queue(one, 2);
  const std::int64_t first_of_two = queue(two, 3);
  const std::int64_t without_project = queue(std::nullopt, 4);
  queue(two, 5);

  struct Case {
    std::vector<std::int64_t> busy;
    std::optional<std::int64_t> next;
  };
  // Busy projects come only from the list passed in: with none given, project one is not skipped
  // although its first job is running, and first_of_one wins with the fewest units (2). Naming one
  // moves to first_of_two (3); naming both leaves the job without a project, which no busy list
  // excludes.
  const Case cases[] = {
      {{}, first_of_one},
      {{one}, first_of_two},
      {{one, two}, without_project},
  };
  for (const Case& c : cases) {
    const auto next = ok(next_queued_job(conn(), c.busy));
    EXPECT_EQ(next ? std::optional(next->id) : std::nullopt, c.next) << c.busy.size();
  }
  ASSERT_TRUE(claim_job(conn(), without_project, at(3'000)));
  const std::int64_t busy[] = {one, two};
  // The only queued job left belongs to project two, so nothing is eligible and the result is an
  // empty optional rather than an error.
  EXPECT_EQ(ok(next_queued_job(conn(), busy)), std::nullopt);
}

TEST_F(JobsTest, RecentJobsAreTheTwentyNewestOfAnyState) {
  // The 25 jobs get ids 1 to 25 and are all created at 1000, so newest is decided by id.
  for (int i = 0; i < 25; ++i) insert();
  ASSERT_TRUE(cancel_queued_job(conn(), 25, at(1)));
  const auto recent = ok(list_recent_jobs(conn()));
  ASSERT_EQ(recent.size(), 20u);
  EXPECT_EQ(recent.front().id, 25);
  EXPECT_EQ(recent.front().state, JobState::Cancelled);
  // The twenty newest are ids 25 down to 6; the cancelled 25 still heads the list, so no state is
  // filtered out.
  EXPECT_EQ(recent.back().id, 6);
}

TEST_F(JobsTest, RecentDoneRunsAreTheLatestFinishedRunsOfTheKind) {
  // A run of `kind` started at `start` and ended `end` at `finish`.
  const auto run = [&](std::string kind, std::uint32_t units, std::int64_t start,
                       std::int64_t finish, JobState end = JobState::Done) {
    const JobRow row = insert(std::move(kind), true, units);
    ASSERT_TRUE(claim_job(conn(), row.id, at(start)));
    ASSERT_TRUE(finish_job(conn(), row.id, end, std::nullopt, at(finish)));
  };
  run("check", 10, 0, 10'000);
  run("check", 4, 20'000, 50'000);
  run("check", 0, 60'000, 61'000);  // no units: still a run
  run("check", 10, 70'000, 700'000, JobState::Failed);
  run("popularity", 3, 80'000, 800'000);  // another kind
  run("check", 2, 5'000, 90'000);         // started early, finished late
  ASSERT_TRUE(finish_job(conn(), insert("check").id, JobState::Cancelled, std::nullopt, at(1)));
  insert("check");  // still queued

  // Only done runs of the kind count, newest finish first: the run finished at 90000 (85000 ms)
  // leads although it started early, then 61000 (1000 ms), then 50000 (30000 ms); the failed,
  // cancelled, queued and popularity jobs never count, so a limit of 50 finds just 4.
  const auto runs = ok(list_recent_done_runs(conn(), "check", 3));
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].duration_ms, 85'000);
  EXPECT_EQ(runs[0].total_units, 2u);
  EXPECT_EQ(runs[1].duration_ms, 1'000);
  EXPECT_EQ(runs[1].total_units, 0u);
  EXPECT_EQ(runs[2].duration_ms, 30'000);
  EXPECT_EQ(ok(list_recent_done_runs(conn(), "check", 50)).size(), 4u);
  EXPECT_TRUE(ok(list_recent_done_runs(conn(), "suggest", 50)).empty());
}

TEST_F(JobsTest, MissedAutomaticRunsSinceTheLastCheckAreSummedPerProjectByKind) {
  const std::int64_t one = add_project("1");
  const std::int64_t two = add_project("2");
  const std::int64_t three = add_project("3");
  const std::int64_t four = add_project("4");
  const std::int64_t five = add_project("5");
  const std::int64_t six = add_project("6");
  ASSERT_TRUE(set_project_last_checked(conn(), four, at(10'000)));
  ASSERT_TRUE(set_project_last_checked(conn(), six, at(50'000)));
  // A job of `kind` for `project` that ends `end` at `finish`.
  const auto ended = [&](std::int64_t project, std::string kind, bool manual, JobState end,
                         std::int64_t finish) {
    auto row = insert_job(conn(), NewJob{std::move(kind), project, manual, 0, nullptr, 1}, at(0));
    ASSERT_TRUE(row) << row.error().message();
    if (end == JobState::Queued) return;
    // A queued job can be ended as cancelled directly, so only the other end states claim it
    // first.
    if (end != JobState::Cancelled) {
      ASSERT_TRUE(claim_job(conn(), row->id, at(1)));
    }
    ASSERT_TRUE(finish_job(conn(), row->id, end, std::nullopt, at(finish)));
  };
  ended(one, "check", false, JobState::Failed, 5'000);
  ended(one, "check", false, JobState::Cancelled, 9'000);     // the latest of one: stopped
  ended(one, "check", false, JobState::Done, 20'000);         // done: not missed
  ended(two, "check", true, JobState::Failed, 30'000);        // manual
  ended(two, "popularity", false, JobState::Failed, 40'000);  // another kind
  ended(two, "check", false, JobState::Failed, 7'000);
  ended(three, "check", false, JobState::Queued, 0);     // not ended
  ended(four, "check", false, JobState::Failed, 8'000);  // before its last check
  ended(four, "check", false, JobState::Failed, 11'000);
  ended(four, "check", false, JobState::Cancelled, 12'000);  // ends the count
  ended(four, "check", false, JobState::Failed, 13'000);
  ended(four, "check", false, JobState::Failed, 14'000);
  ended(four, "check", true, JobState::Failed, 15'000);  // manual: not counted
  for (const std::int64_t finish : {1'000, 3'000, 2'000}) {
    ended(five, "check", false, JobState::Failed, finish);
  }
  ended(six, "check", false, JobState::Failed, 40'000);  // before its last check

  // A project appears when an automatic job of the kind failed or was cancelled after its last
  // check; the time is the latest such finish and the count its failures after the latest
  // cancellation. One: cancel at 9000, no failure after it, 0; its later done run changes nothing.
  // Four: 8000 precedes the check at 10000 and 11000 the cancel at 12000, so 13000 and 14000
  // count, 2. Five: 1000, 3000, 2000 give 3000 and 3 whatever the insert order. Three and six are
  // absent.
  EXPECT_EQ(
      ok(list_missed_automatic_runs(conn(), "check")),
      (std::vector<MissedRuns>{
          {one, at(9'000), 0}, {two, at(7'000), 1}, {four, at(14'000), 2}, {five, at(3'000), 3}}));
  EXPECT_EQ(ok(list_missed_automatic_runs(conn(), "popularity")),
            (std::vector<MissedRuns>{{two, at(40'000), 1}}));
}

TEST_F(JobsTest, TransitionsFollowTheStateGuards) {
  const JobRow job = insert();
  // Claiming stamps started_at with the claim time; 36,000,000 ms is ten hours past the epoch.
  const JobRow running = ok(claim_job(conn(), job.id, at(36'000'000)));
  EXPECT_EQ(running.state, JobState::Running);
  EXPECT_EQ(running.started_at, at(36'000'000));

  // Progress overwrites both counts, raising total_units from 1 to 9, and sets the message.
  const JobRow progressed = ok(set_job_progress(conn(), job.id, 3, 9, "habit tracker"));
  EXPECT_EQ(progressed.done_units, 3u);
  EXPECT_EQ(progressed.total_units, 9u);
  EXPECT_EQ(progressed.message, "habit tracker");

  const JobRow finished =
      ok(finish_job(conn(), job.id, JobState::Done, std::nullopt, at(36'000'000 + 150'500)));
  EXPECT_EQ(finished.state, JobState::Done);
  // duration_ms is finished_at minus started_at: 36,150,500 - 36,000,000 = 150,500.
  EXPECT_EQ(finished.duration_ms, 150'500);
  EXPECT_EQ(finished.finished_at, at(36'150'500));

  const JobRow never_started = insert();
  const JobRow failed =
      ok(finish_job(conn(), never_started.id, JobState::Failed, "store down", at(9'000)));
  EXPECT_EQ(failed.state, JobState::Failed);
  EXPECT_EQ(failed.error, "store down");
  EXPECT_EQ(failed.duration_ms, std::nullopt);
  EXPECT_EQ(failed.finished_at, at(9'000));
}

TEST_F(JobsTest, RefusedTransitionsNameTheStateAndChangeNothing) {
  const JobRow cancelled = insert();
  ASSERT_TRUE(ok(cancel_queued_job(conn(), cancelled.id, at(2'000))));
  const JobRow queued = insert();
  const JobRow done = insert();
  ASSERT_TRUE(finish_job(conn(), done.id, JobState::Done, std::nullopt, at(3'000)));
  const std::string id = std::to_string(cancelled.id);

  struct Case {
    std::expected<JobRow, StorageError> result;
    std::string message;
  };
  // Each call runs while the vector is built, so every refusal has happened before the rows are
  // read back below. Running is no end state, so finishing as running is refused as invalid input
  // rather than as a conflict.
  const std::vector<Case> cases = {
      {claim_job(conn(), cancelled.id, at(5'000)), "conflict: job " + id + " is cancelled"},
      {set_job_progress(conn(), queued.id, 1, 2, std::nullopt),
       "conflict: job " + std::to_string(queued.id) + " is queued"},
      {finish_job(conn(), done.id, JobState::Failed, "late", at(5'000)),
       "conflict: job " + std::to_string(done.id) + " is done"},
      {set_job_progress(conn(), 999, 1, 2, std::nullopt), "job 999 not found"},
      {claim_job(conn(), 999, at(5'000)), "job 999 not found"},
      {finish_job(conn(), queued.id, JobState::Running, std::nullopt, at(5'000)),
       "invalid input: a job cannot finish as running"},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.result) << c.message;
    EXPECT_EQ(c.result.error().message(), c.message);
  }
  // The refused calls wrote nothing: no start time on the cancelled job, no "late" error on the
  // done one, and the queued job still queued.
  EXPECT_EQ(ok(get_job(conn(), cancelled.id)).started_at, std::nullopt);
  EXPECT_EQ(ok(get_job(conn(), done.id)).error, std::nullopt);
  EXPECT_EQ(ok(get_job(conn(), queued.id)).state, JobState::Queued);
}

TEST_F(JobsTest, CancelClosesOnlyQueuedJobs) {
  const JobRow queued = insert();
  // A returned row means the queued job was cancelled by this call.
  const JobRow closed = ok(cancel_queued_job(conn(), queued.id, at(4'000))).value();
  EXPECT_EQ(closed.state, JobState::Cancelled);
  EXPECT_EQ(closed.finished_at, at(4'000));
  EXPECT_EQ(closed.duration_ms, std::nullopt);

  const JobRow running = insert();
  ASSERT_TRUE(claim_job(conn(), running.id, at(2'000)));
  // A job that is not queued gives an empty optional, not an error, and keeps its state.
  EXPECT_EQ(ok(cancel_queued_job(conn(), running.id, at(4'000))), std::nullopt);
  EXPECT_EQ(ok(get_job(conn(), running.id)).state, JobState::Running);
  EXPECT_EQ(ok(cancel_queued_job(conn(), queued.id, at(5'000))), std::nullopt);
  // The second cancel left the first finish time, 4000, in place.
  EXPECT_EQ(ok(get_job(conn(), queued.id)).finished_at, at(4'000));
  EXPECT_EQ(cancel_queued_job(conn(), 999, at(1)).error().message(), "job 999 not found");
}

TEST_F(JobsTest, RequeueClearsProgressAndTheNote) {
  const JobRow job = insert();
  ASSERT_TRUE(claim_job(conn(), job.id, at(2'000)));
  ASSERT_TRUE(set_job_progress(conn(), job.id, 4, 9, "paused"));
  ASSERT_TRUE(requeue_job(conn(), job.id));
  const JobRow requeued = ok(get_job(conn(), job.id));
  EXPECT_EQ(requeued.state, JobState::Queued);
  EXPECT_EQ(requeued.started_at, std::nullopt);
  // Requeue resets done_units but keeps total_units at the 9 set by the progress call.
  EXPECT_EQ(requeued.done_units, 0u);
  EXPECT_EQ(requeued.total_units, 9u);
  EXPECT_EQ(requeued.message, std::nullopt);
  ASSERT_TRUE(requeue_job(conn(), job.id));  // not running: left alone
  EXPECT_EQ(ok(get_job(conn(), job.id)).state, JobState::Queued);
}

TEST_F(JobsTest, PurgeDeletesOnlyJobsFinishedBeforeTheCutOff) {
  const JobRow old_done = insert();
  ASSERT_TRUE(finish_job(conn(), old_done.id, JobState::Done, std::nullopt, at(1'000)));
  const JobRow old_cancelled = insert();
  ASSERT_TRUE(cancel_queued_job(conn(), old_cancelled.id, at(1'000)));
  const JobRow recent = insert();
  ASSERT_TRUE(finish_job(conn(), recent.id, JobState::Failed, "x", at(10'000)));
  insert("check", true, 1, 0);  // queued, however old
  const JobRow running = insert("check", true, 1, 0);
  ASSERT_TRUE(claim_job(conn(), running.id, at(0)));
  // The UPDATE sets no finished_at, so this row stays although its state says done: purge goes by
  // finish time.
  ASSERT_TRUE(sql_of(conn()).execute("UPDATE jobs SET state = 'done' WHERE id = ?1", insert().id));

  // Only the two finished at 1000 go; the one finished exactly at the 10000 cut-off stays, so the
  // cut-off is exclusive. Six rows minus two leaves 4.
  EXPECT_EQ(ok(purge_finished_jobs(conn(), at(10'000))), 2);
  EXPECT_EQ(query_int(conn(), "SELECT count(*) FROM jobs"), 4);
}

TEST_F(JobsTest, UnreadableRowsFailWithTheColumn) {
  // ignore_check_constraints lets in rows the schema would reject, so reading them exercises the
  // row decoder's own errors.
  ASSERT_TRUE(sql_of(conn()).execute_batch(
      "PRAGMA ignore_check_constraints = ON;"
      "INSERT INTO jobs (id, kind, state, created_at) VALUES (1, 'check', 'paused', 0);"
      "INSERT INTO jobs (id, kind, total_units, created_at) VALUES (2, 'check', -1, 0);"
      "INSERT INTO jobs (id, kind, payload, created_at) VALUES (3, 'check', '{\"a\":', 0);"));
  EXPECT_NE(get_job(conn(), 1).error().message().find("unknown JobState value 'paused'"),
            std::string::npos);
  // total_units -1 cannot be read as an unsigned count and the truncated JSON payload cannot be
  // parsed; each message names the column index whose read failed.
  EXPECT_NE(get_job(conn(), 2).error().message().find("column 8"), std::string::npos);
  EXPECT_NE(get_job(conn(), 3).error().message().find("column 6"), std::string::npos);
}

}  // namespace
}  // namespace storage::repos
