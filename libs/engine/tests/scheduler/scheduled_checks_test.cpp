#include "engine/scheduler/scheduled_checks.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <set>
#include <vector>

#include "engine/jobs/enqueue.h"
#include "libs/engine/tests/engine_fixture.h"
#include "libs/storage/tests/test_sql.h"
#include "storage/repos/jobs.h"
#include "storage/repos/projects.h"
#include "storage/repos/settings.h"

namespace engine::scheduler {
namespace {

namespace repos = storage::repos;
using namespace std::chrono_literals;
using quor_core::CheckSchedule;

class ScheduledChecksTest : public testing::EngineTest {
 protected:
  // A project on `schedule`, last checked `ago` before now (never without).
  std::int64_t add_project(CheckSchedule schedule,
                           std::optional<std::chrono::milliseconds> ago = std::nullopt) {
    const auto [project, keyword] = add_project_with_keyword(std::to_string(++apps_), "timer");
    auto db = engine_->db().lock();
    repos::ProjectPatch patch;
    patch.auto_check = schedule;
    EXPECT_TRUE(repos::update_project_row(**db, project, patch, clock_->now()));
    if (ago) {
      EXPECT_TRUE(repos::set_project_last_checked(**db, project, clock_->now() - *ago));
    }
    return project;
  }

  void set_global(CheckSchedule schedule) {
    auto db = engine_->db().lock();
    EXPECT_TRUE(repos::write_check_schedule(**db, schedule, clock_->now()));
  }

  // The projects with a queued scheduled check.
  std::set<std::int64_t> scheduled() {
    std::set<std::int64_t> projects;
    auto db = engine_->db().lock();
    const auto active = repos::list_active_jobs(**db).value();
    for (const repos::JobRow& row : active) {
      if (!row.manual) projects.insert(*row.project_id);
    }
    return projects;
  }

  // Ends the project's queued check as failed now, as the runner does.
  void fail_check(std::int64_t project) {
    auto db = engine_->db().lock();
    const auto active = repos::list_active_jobs(**db).value();
    const auto job = std::ranges::find(active, std::optional(project), &repos::JobRow::project_id);
    ASSERT_NE(job, active.end());
    ASSERT_TRUE(repos::claim_job(**db, job->id, clock_->now()));
    ASSERT_TRUE(repos::finish_job(**db, job->id, repos::JobState::Failed, "network error: offline",
                                  clock_->now()));
  }

  // A check job of the project that ends `end` now: a scheduled one, or
  // with `manual` one the user started.
  void end_check(std::int64_t project, repos::JobState end, bool manual = false) {
    auto db = engine_->db().lock();
    const auto job = repos::insert_job(**db, repos::NewJob{"check", project, manual, 0, nullptr, 1},
                                       clock_->now());
    ASSERT_TRUE(job);
    ASSERT_TRUE(repos::claim_job(**db, job->id, clock_->now()));
    ASSERT_TRUE(repos::finish_job(**db, job->id, end, std::nullopt, clock_->now()));
  }

  // Whether a tick `wait` from now queues the project, and not one a
  // millisecond earlier. The clock ends `wait` later.
  void expect_queued_after(std::int64_t project, std::chrono::milliseconds wait) {
    clock_->advance(wait - 1ms);
    ASSERT_TRUE(queue_scheduled_checks(*engine_));
    EXPECT_FALSE(scheduled().contains(project)) << "a millisecond early";
    clock_->advance(1ms);
    ASSERT_TRUE(queue_scheduled_checks(*engine_));
    EXPECT_TRUE(scheduled().contains(project)) << "on time";
  }

  int apps_ = 0;
};

TEST_F(ScheduledChecksTest, TheScheduleAndTheLastCheckDecideWhoIsDue) {
  struct Case {
    CheckSchedule own;
    std::optional<CheckSchedule> global;  // none: no stored global schedule
    std::optional<std::chrono::milliseconds> ago;
    bool due;
  };
  const std::vector<Case> cases = {
      {CheckSchedule::Inherit, std::nullopt, std::nullopt, false},
      {CheckSchedule::Inherit, CheckSchedule::Off, std::nullopt, false},
      {CheckSchedule::Inherit, CheckSchedule::Inherit, std::nullopt, false},
      {CheckSchedule::Inherit, CheckSchedule::Daily, std::nullopt, true},
      {CheckSchedule::Off, CheckSchedule::Daily, std::nullopt, false},
      // The jitter keeps a check within two hours of its interval.
      {CheckSchedule::Daily, std::nullopt, 22h - 1s, false},
      {CheckSchedule::Daily, std::nullopt, 26h, true},
      {CheckSchedule::Weekly, std::nullopt, std::chrono::days(7) - 2h - 1s, false},
      {CheckSchedule::Weekly, std::nullopt, std::chrono::days(7) + 2h, true},
      {CheckSchedule::Biweekly, std::nullopt, std::chrono::days(14) + 2h, true},
      {CheckSchedule::Monthly, std::nullopt, std::chrono::days(30) - 2h - 1s, false},
      {CheckSchedule::Monthly, CheckSchedule::Off, std::chrono::days(30) + 2h, true},
  };
  for (const Case& c : cases) {
    if (c.global) set_global(*c.global);
    const std::int64_t project = add_project(c.own, c.ago);
    ASSERT_TRUE(queue_scheduled_checks(*engine_));
    EXPECT_EQ(scheduled().contains(project), c.due)
        << "case " << (&c - cases.data()) << " project " << project;
    auto db = engine_->db().lock();
    ASSERT_TRUE(storage::testing::test_sql(**db).execute("DELETE FROM projects"));
    ASSERT_TRUE(storage::testing::test_sql(**db).execute("DELETE FROM settings"));
  }
}

TEST_F(ScheduledChecksTest, FailedScheduledChecksAreTriedAgainAfterADoublingBackOff) {
  // One tick after the first failure, doubling with each failure in a row,
  // at most min(interval, 6 h): every schedule's interval is a day or more.
  struct Case {
    CheckSchedule schedule;
    bool checked;  // a whole interval and more ago, else never
    std::uint32_t failures;
    std::chrono::milliseconds wait;
  };
  const std::vector<Case> cases = {
      {CheckSchedule::Daily, true, 1, 10min},   {CheckSchedule::Daily, true, 2, 20min},
      {CheckSchedule::Daily, true, 3, 40min},   {CheckSchedule::Daily, true, 6, 320min},
      {CheckSchedule::Daily, true, 10, 6h},     {CheckSchedule::Daily, false, 2, 20min},
      {CheckSchedule::Weekly, true, 4, 80min},  {CheckSchedule::Biweekly, true, 7, 6h},
      {CheckSchedule::Monthly, true, 1, 10min}, {CheckSchedule::Monthly, true, 5, 160min},
      {CheckSchedule::Monthly, true, 40, 6h},   {CheckSchedule::Monthly, false, 12, 6h},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "case " << (&c - cases.data()));
    const std::int64_t project = add_project(
        c.schedule, c.checked
                        ? std::optional<std::chrono::milliseconds>(*check_interval(c.schedule) + 3h)
                        : std::nullopt);
    for (std::uint32_t i = 0; i < c.failures; ++i) end_check(project, repos::JobState::Failed);
    expect_queued_after(project, c.wait);
    auto db = engine_->db().lock();
    ASSERT_TRUE(storage::testing::test_sql(**db).execute("DELETE FROM projects"));
  }
}

TEST_F(ScheduledChecksTest, AStoppedScheduledCheckWaitsForTheNextInterval) {
  const std::int64_t project = add_project(CheckSchedule::Daily, std::chrono::days(5));
  end_check(project, repos::JobState::Failed);
  end_check(project, repos::JobState::Failed);
  end_check(project, repos::JobState::Cancelled);
  const quor_core::TimePoint stopped = clock_->now();
  expect_queued_after(project, 24h + check_jitter(stopped, project));

  // The stop ended the failures in a row: the next failure waits one tick.
  fail_check(project);
  expect_queued_after(project, 10min);
}

// The back-off spaces out the scheduler's own attempts. A check the user
// ran is the user's choice: its failure neither counts as one of them nor
// holds the schedule back, while its success, like any check, starts the
// count again.
TEST_F(ScheduledChecksTest, OnlyScheduledFailuresCountAndACheckStartsTheCountAgain) {
  const std::int64_t project = add_project(CheckSchedule::Daily, std::chrono::days(5));
  for (int i = 0; i < 3; ++i) end_check(project, repos::JobState::Failed);
  clock_->advance(30min);
  end_check(project, repos::JobState::Failed, /*manual=*/true);
  // 40 minutes after the third scheduled failure, not 80.
  expect_queued_after(project, 10min);

  // A project whose only failure was a manual check is due at once.
  const std::int64_t manual = add_project(CheckSchedule::Daily, std::chrono::days(5));
  end_check(manual, repos::JobState::Failed, /*manual=*/true);
  ASSERT_TRUE(queue_scheduled_checks(*engine_));
  EXPECT_TRUE(scheduled().contains(manual));

  // A fourth failure, then a check: due by its schedule again, and a
  // failure after that is the first of a new count.
  fail_check(project);
  clock_->advance(1min);
  {
    auto db = engine_->db().lock();
    ASSERT_TRUE(repos::set_project_last_checked(**db, project, clock_->now()));
  }
  clock_->advance(26h);
  ASSERT_TRUE(queue_scheduled_checks(*engine_));
  ASSERT_TRUE(scheduled().contains(project));
  fail_check(project);
  expect_queued_after(project, 10min);
}

TEST_F(ScheduledChecksTest, TheJitterComesFromTheLastCheckSecondAndTheProject) {
  const auto at = [](std::int64_t millis) { return quor_core::from_unix_millis(millis); };
  EXPECT_EQ(check_jitter(at(0), 0), 3535s);
  EXPECT_EQ(check_jitter(at(1'700'000'000'000), 1), 2925s);
  EXPECT_EQ(check_jitter(at(1'700'000'000'999), 1), 2925s);
  EXPECT_EQ(check_jitter(at(1'700'000'000'000), 2), 3481s);

  // Due exactly at the last check + the interval + the jitter, to the
  // millisecond of the last check.
  const std::int64_t project = add_project(CheckSchedule::Daily, 21h - 250ms);
  const quor_core::TimePoint last = clock_->now() - 21h + 250ms;
  const auto due_at = last + 24h + check_jitter(last, project);
  clock_->advance(due_at - clock_->now() - 1ms);
  ASSERT_TRUE(queue_scheduled_checks(*engine_));
  EXPECT_TRUE(scheduled().empty());
  clock_->advance(1ms);
  ASSERT_TRUE(queue_scheduled_checks(*engine_));
  EXPECT_EQ(scheduled(), std::set<std::int64_t>{project});
}

TEST_F(ScheduledChecksTest, TwoPerTickOldestFirstPassingOverProjectsWithACheckUnderWay) {
  const std::int64_t busy = add_project(CheckSchedule::Daily);
  ASSERT_TRUE(jobs::enqueue_job(*engine_, jobs::task::Check{busy, std::nullopt, false}, true));
  // Another kind of job does not hold a check back.
  const std::int64_t checked_3d = add_project(CheckSchedule::Daily, std::chrono::days(3));
  ASSERT_TRUE(jobs::enqueue_job(*engine_,
                                jobs::task::Suggest{checked_3d, std::nullopt, std::nullopt}, true));
  const std::int64_t never_a = add_project(CheckSchedule::Daily);
  const std::int64_t checked_5d_a = add_project(CheckSchedule::Daily, std::chrono::days(5));
  const std::int64_t never_b = add_project(CheckSchedule::Daily);
  const std::int64_t checked_5d_b = add_project(CheckSchedule::Daily, std::chrono::days(5));

  const std::vector<std::set<std::int64_t>> after_each_tick = {
      {never_a, never_b},
      {never_a, never_b, checked_5d_a, checked_5d_b},
      {never_a, never_b, checked_5d_a, checked_5d_b, checked_3d},
      {never_a, never_b, checked_5d_a, checked_5d_b, checked_3d},
  };
  for (const auto& expected : after_each_tick) {
    ASSERT_TRUE(queue_scheduled_checks(*engine_));
    EXPECT_EQ(scheduled(), expected);
  }

  auto db = engine_->db().lock();
  const auto jobs = repos::list_active_jobs(**db).value();
  const auto job = std::ranges::find_if(
      jobs, [&](const repos::JobRow& row) { return row.project_id == never_a && !row.manual; });
  ASSERT_NE(job, jobs.end());
  EXPECT_EQ(job->kind, "check");
  EXPECT_EQ(
      *job->payload,
      fmt::format(R"({{"force":false,"markets":null,"project_id":{},"task":"check"}})", never_a));
}

}  // namespace
}  // namespace engine::scheduler
