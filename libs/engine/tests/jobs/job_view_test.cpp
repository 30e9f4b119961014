/*
 * Tests how a stored job row becomes the view shown to clients. The estimate of seconds left comes
 * from the median per-unit time of earlier successful runs of the same kind. The kind and label
 * are built from the row's kind text, its project's name and its task payload, alongside the
 * status and time texts. The fixture inserts, claims and finishes job rows through the storage
 * repos at set times. It then reads the other stored data job_view needs and builds the view,
 * optionally with a pause end.
 */
#include "engine/jobs/job_view.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "libs/storage/tests/storage_fixture.h"
#include "storage/repos/projects.h"

namespace engine::jobs {
namespace {

namespace repos = storage::repos;
using jobs::JobKind;
using repos::JobRow;
using repos::JobState;
using storage::testing::ok;

// Turns milliseconds since the Unix epoch into the core time point the repos take.
quor_core::TimePoint time_at(std::int64_t millis) {
  return quor_core::from_unix_millis(millis);
}

TEST(JobEtaTest, MedianRateTimesUnitsLeftRoundedUp) {
  struct Case {
    std::uint32_t done, total;
    std::vector<double> rates;
    std::uint32_t seconds;
  };
  // Worked cases: 30 units left at the median of 2000 and 4000 ms, that is 3000 ms, give 90 s. 3
  // units at 2.5 s each give 7.5 s, rounded up to 8. More done than total gives 0. 4e9 units at
  // 1e9 ms each saturate at the largest 32-bit value. A negative rate gives 0.
  const std::vector<Case> cases = {
      {10, 40, {1000, 2000, 4000, 9000}, 90},  // median 3000 ms
      {0, 3, {}, 8},                           // 7.5 s at the default rate
      {12, 10, {1000}, 0},                     // more done than planned
      {0, 4'000'000'000u, {1e9}, 4'294'967'295u},
      {0, 5, {-200}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(eta_seconds(c.done, c.total, c.rates), c.seconds) << c.done << "/" << c.total;
  }
}

class JobViewTest : public storage::testing::StorageTest {
 protected:
  // Every job is created at 1000 ms. A failed insert is flagged by the EXPECT, and a default row
  // is returned so the test can go on.
  JobRow insert(std::string kind, std::optional<std::int64_t> project = std::nullopt,
                std::uint32_t units = 1, const nlohmann::json* payload = nullptr) {
    auto row = repos::insert_job(
        conn(), repos::NewJob{std::move(kind), project, true, 0, payload, units}, time_at(1'000));
    EXPECT_TRUE(row) << row.error().message();
    return row.value_or(JobRow{});
  }
  // A finished run of `units` units that took `millis`.
  void finished_run(std::string kind, std::uint32_t units, std::int64_t millis,
                    std::int64_t finished) {
    // The run is claimed at finished minus millis and finished at finished, so its duration is
    // millis and its rate is millis divided by units.
    const JobRow row = insert(std::move(kind), std::nullopt, units);
    ASSERT_TRUE(repos::claim_job(conn(), row.id, time_at(finished - millis)));
    ASSERT_TRUE(repos::finish_job(conn(), row.id, JobState::Done, std::nullopt, time_at(finished)));
  }
  Job view(const JobRow& row, std::optional<quor_core::TimePoint> paused = std::nullopt) {
    // read_job_view_rows fetches the stored data job_view uses besides the row itself, and ok
    // fails the test on an error.
    return job_view(row, ok(read_job_view_rows(conn(), row)), paused);
  }
};

TEST_F(JobViewTest, EstimateUsesTheLatestSuccessfulRunsOfTheSameKind) {
  finished_run("check", 10, 10'000, 100'000);  // 1000 ms per unit
  finished_run("check", 10, 20'000, 200'000);
  finished_run("check", 10, 40'000, 300'000);
  finished_run("check", 10, 90'000, 400'000);
  finished_run("check", 0, 1'000, 500'000);         // no units: counts, gives no rate
  finished_run("popularity", 1, 999'000, 600'000);  // another kind
  // A failed run of the same kind must not count toward the rate.
  const JobRow failed = insert("check", std::nullopt, 1);
  ASSERT_TRUE(repos::finish_job(conn(), failed.id, JobState::Failed, "x", time_at(700'000)));

  JobRow running = insert("check", std::nullopt, 40);
  ASSERT_TRUE(repos::claim_job(conn(), running.id, time_at(800'000)));
  // 10 of 40 done leaves 30 units. The four ten-unit check runs give 1000, 2000, 4000 and 9000 ms
  // per unit, whose median is 3000 ms, so 30 units take 90 s.
  running = ok(repos::set_job_progress(conn(), running.id, 10, 40, "habit tracker"));
  const Job job = view(running);
  EXPECT_EQ(job.eta_seconds, 90u);
  EXPECT_EQ(job.status, JobStatus::Running);
  EXPECT_EQ(job.done, 10u);
  EXPECT_EQ(job.total, 40u);
  EXPECT_EQ(job.message, "habit tracker");
  EXPECT_EQ(job.id, std::to_string(running.id));

  // No earlier suggest run exists, so 3 units at 2.5 s each give 7.5 s, rounded up to 8.
  EXPECT_EQ(view(insert("suggest", std::nullopt, 3)).eta_seconds, 8u);  // default rate
  // A job that has ended gets no estimate.
  EXPECT_EQ(view(ok(repos::get_job(conn(), failed.id))).eta_seconds, std::nullopt);
}

TEST_F(JobViewTest, TitlesLabelsStatusAndTimes) {
  using repos::NewProject;
  using repos::ProjectKind;
  const repos::Project notes = ok(repos::insert_project(
      conn(),
      NewProject(quor_core::Store::Apple, ProjectKind::Mine, "Notes", "us").with_store_app_id("1"),
      time_at(0)));
  const repos::Project gone = ok(repos::insert_project(
      conn(),
      NewProject(quor_core::Store::Apple, ProjectKind::Mine, "Gone", "us").with_store_app_id("2"),
      time_at(0)));
  // The job keeps its project id after the project is deleted, so its label has no project name to
  // add.
  const JobRow orphan = insert("assistant", gone.id);
  ASSERT_TRUE(repos::delete_project(conn(), gone.id));
  const nlohmann::json localize = {{"task", "optimizer_localize"}, {"project_id", notes.id}};
  const nlohmann::json start = {{"task", "optimizer_start"}, {"project_id", notes.id}};
  const nlohmann::json broken = {{"task", "optimizer_localize"}, {"project_id", "x"}};

  struct Case {
    JobRow row;
    JobKind kind;
    std::string label;
  };
  // Labels join the task's title and the project name with a middle dot. rank_check is read as a
  // Check. The optimizer title comes from the payload's task, and a payload that cannot be read
  // falls back to the optimizing title.
  const std::vector<Case> cases = {
      {insert("check", notes.id), JobKind::Check, "Checking ranks \u00b7 Notes"},
      {insert("resync"), JobKind::Resync, "Syncing app"},
      {insert("optimizer", notes.id, 1, &localize), JobKind::Optimizer,
       "Localizing listing \u00b7 Notes"},
      {insert("optimizer", notes.id, 1, &start), JobKind::Optimizer,
       "Optimizing listing \u00b7 Notes"},
      // A payload the task reader refuses is no localization.
      {insert("optimizer", notes.id, 1, &broken), JobKind::Optimizer,
       "Optimizing listing \u00b7 Notes"},
      {insert("rank_check"), JobKind::Check, "Checking ranks"},
      {orphan, JobKind::Assistant, "Assistant"},
  };
  for (const Case& c : cases) {
    const Job job = view(c.row);
    EXPECT_EQ(job.kind, c.kind) << c.label;
    EXPECT_EQ(job.label, c.label);
  }
  // The project id is shown as the number's text, and is absent for a job with no project.
  EXPECT_EQ(view(cases[0].row).project_id, std::to_string(notes.id));
  EXPECT_EQ(view(cases[1].row).project_id, std::nullopt);

  JobRow stopped = cases[1].row;
  // Millisecond parts are cut from the shown times: the .750 start and the .999 pause end both
  // show the whole second below them, not rounded up.
  ASSERT_TRUE(repos::claim_job(conn(), stopped.id,
                               time_at(1'740'816'900'750)));  // 2025-03-01 08:15:00.750
  stopped = ok(repos::finish_job(conn(), stopped.id, JobState::Cancelled, std::nullopt,
                                 time_at(1'740'816'960'000)));
  const Job job = view(stopped, time_at(1'740'817'000'999));
  // A Cancelled row shows as Stopped and, since it has ended, has no estimate.
  EXPECT_EQ(job.status, JobStatus::Stopped);
  EXPECT_EQ(to_text(job.status), "stopped");
  EXPECT_EQ(job.eta_seconds, std::nullopt);
  EXPECT_EQ(job.started_at, "2025-03-01T08:15:00Z");
  EXPECT_EQ(job.finished_at, "2025-03-01T08:16:00Z");
  EXPECT_EQ(job.paused_until, "2025-03-01T08:16:40Z");
}

}  // namespace
}  // namespace engine::jobs
