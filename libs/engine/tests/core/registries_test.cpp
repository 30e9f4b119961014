/*
 * Checks three engine registries by their effects. JobRegistry fires only the stop_source added
 * under the cancelled id. BusyProjects refuses a second mark of an id until it is cleared.
 * PausedJobs answers for each job id separately.
 */
#include "engine/core/registries.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(JobRegistry, CancelFiresTheRunningJobsTokenOnly) {
  JobRegistry jobs;
  std::stop_source token;
  jobs.add(3, token);
  EXPECT_FALSE(jobs.cancel(4));
  EXPECT_FALSE(token.stop_requested());
  EXPECT_TRUE(jobs.cancel(3));
  EXPECT_TRUE(token.stop_requested());
  jobs.remove(3);
  EXPECT_FALSE(jobs.contains(3));
}

TEST(BusyProjects, MarksAProjectOnceUntilCleared) {
  BusyProjects busy;
  EXPECT_TRUE(busy.try_mark(7));
  EXPECT_FALSE(busy.try_mark(7));
  busy.clear(7);
  EXPECT_TRUE(busy.try_mark(7));
}

TEST(PausedJobs, KeepsTheLatestResumeTimeUntilCleared) {
  PausedJobs pauses;
  quor_core::TimePoint later{std::chrono::seconds(90)};
  pauses.pause_until(5, quor_core::TimePoint{std::chrono::seconds(30)});
  // After 30 s and then 90 s, paused_until reports 90 s.
  pauses.pause_until(5, later);
  EXPECT_EQ(pauses.paused_until(5), later);
  pauses.clear(5);
  EXPECT_EQ(pauses.paused_until(5), std::nullopt);
}

}  // namespace
}  // namespace engine
