#pragma once

// Tests of the job queue and runner: an engine on a temporary database, a
// receiver of its events, and a gate that holds jobs inside their workflow
// until the test lets them go.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/jobs/job_pump.h"
#include "engine/jobs/job_task.h"
#include "engine/jobs/task_runner.h"
#include "libs/engine/tests/engine_fixture.h"
#include "storage/repos/jobs.h"

namespace engine::jobs::testing {

// Generous: only a broken runner waits this long.
inline constexpr std::chrono::seconds kPatience{10};

class Gate {
 public:
  // `heed_stop`: a held job also goes on when it is stopped.
  explicit Gate(bool heed_stop = true) : heed_stop_(heed_stop) {}

  // The workflow of every job: hold().
  TaskRunner runner();
  // Enters, waits to be let go, then ends "cancelled" when the job was
  // stopped meanwhile, else with success.
  std::expected<void, ApiError> hold(const JobCtx& ctx);

  // The ids of the first `count` jobs that entered, in order; fails the
  // test when they do not come.
  std::vector<std::int64_t> wait_entered(std::size_t count);
  void let_go(std::int64_t job_id);

 private:
  const bool heed_stop_;
  std::mutex mutex_;
  std::condition_variable_any changed_;
  std::vector<std::int64_t> entered_;
  std::set<std::int64_t> let_go_;
};

// Its pump polls once an hour, so every start in a test comes from a
// wake-up.
class JobsTest : public engine::testing::EngineTest {
 protected:
  static EngineConfig hourly_poll();

  JobsTest();
  ~JobsTest() override;

  // A new engine and no pump, as after the program's exit and start.
  void restart();

  // A gate that outlives the pump (its jobs may still be leaving it when a
  // test ends).
  Gate& new_gate(bool heed_stop = true) { return gates_.emplace_back(heed_stop); }

  // An App Store project with these markets and a keyword per phrase, each
  // with a term in the given country.
  std::int64_t add_project(const std::vector<std::string>& markets,
                           const std::vector<std::pair<std::string, std::string>>& terms = {});
  void set_parallel_apps(std::uint32_t parallel_apps);

  storage::repos::JobRow enqueue(JobTask task, bool manual = true);
  // A row inserted as given, for payloads no task writes.
  storage::repos::JobRow insert_raw_job(const std::optional<nlohmann::json>& payload);
  storage::repos::JobRow job(std::int64_t id);

  void start_pump(TaskRunner runner);
  void stop_pump();

  // The next event that `wanted` accepts, the others skipped; fails the
  // test when none comes.
  EngineEvent await_event(const std::function<bool(const EngineEvent&)>& wanted);
  // The next job-progress payload of the job with this status.
  nlohmann::json await_job_event(std::int64_t job_id, std::string_view status);
  // The job-progress payloads received so far, in order.
  std::vector<nlohmann::json> job_events();

  EngineConfig config_;
  std::deque<Gate> gates_;
  std::unique_ptr<JobPump> pump_;
  int projects_ = 0;
};

}  // namespace engine::jobs::testing
