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

TEST_F(ScheduledChecksTest, AFailedScheduledCheckWaitsForTheNextIntervalNotTheNextTick) {
  const std::int64_t offline = add_project(CheckSchedule::Daily);
  const std::int64_t checked_5d = add_project(CheckSchedule::Daily, std::chrono::days(5));
  ASSERT_TRUE(queue_scheduled_checks(*engine_));
  ASSERT_EQ(scheduled(), (std::set<std::int64_t>{offline, checked_5d}));
  fail_check(offline);
  fail_check(checked_5d);

  // Ten minutes later neither is queued again, though neither was checked.
  clock_->advance(10min);
  ASSERT_TRUE(queue_scheduled_checks(*engine_));
  EXPECT_TRUE(scheduled().empty());
  // A failed manual check holds nothing back.
  const std::int64_t manual = add_project(CheckSchedule::Daily, std::chrono::days(5));
  ASSERT_TRUE(jobs::enqueue_job(*engine_, jobs::task::Check{manual, std::nullopt, false}, true));
  fail_check(manual);
  ASSERT_TRUE(queue_scheduled_checks(*engine_));
  EXPECT_EQ(scheduled(), std::set<std::int64_t>{manual});

  // A day and the jitter after the attempts, both are tried again.
  clock_->advance(26h);
  ASSERT_TRUE(queue_scheduled_checks(*engine_));
  EXPECT_EQ(scheduled(), (std::set<std::int64_t>{offline, checked_5d, manual}));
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
