#pragma once

// The job pump: the one thread that starts queued jobs. It takes them in
// queue order while fewer than the parallel limit run, passes over a queued
// job whose project already has one running (jobs without a project are
// never passed over), claims each in the database before its thread starts,
// and sleeps until an enqueue or an ending job wakes it, its poll interval
// passes or the engine shuts down.
#include <chrono>
#include <expected>
#include <memory>
#include <string_view>
#include <thread>

#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "engine/jobs/job_threads.h"
#include "engine/jobs/task_runner.h"
#include "storage/repos/imports.h"
#include "storage/repos/jobs.h"

namespace engine::jobs {

// The error of an import that was running when the program ended.
inline constexpr std::string_view kImportInterrupted =
    "interrupted: Vantorium closed before the import finished";

// How long stop() waits for the running jobs to end by default.
inline constexpr std::chrono::seconds kJobShutdownWait{5};

class JobPump {
 public:
  // Puts every job an earlier run left running back in the queue and marks
  // the imports it left unfinished failed (kImportInterrupted), then starts
  // the pump, which runs each job's task with `runner`
  // (workflows::run_job_task in the program). Fails only when one of those
  // writes fails.
  static std::expected<std::unique_ptr<JobPump>, ApiError> start(
      std::shared_ptr<const Engine> engine, TaskRunner runner);

  JobPump(const JobPump&) = delete;
  JobPump& operator=(const JobPump&) = delete;
  ~JobPump();  // stop()

  // Shuts the engine down and wakes the pump, without waiting for the pump
  // or its jobs: what stop() asks before it waits.
  void request_stop();

  // The exit: shuts the engine down (each running job is stopped and, when
  // its workflow ends "cancelled", goes back to the queue), ends the pump
  // and waits at most `wait` for the running jobs; a job still running then
  // finishes alone and its row stays running until the next start requeues
  // it. Later calls do nothing.
  void stop(std::chrono::nanoseconds wait = kJobShutdownWait);

 private:
  JobPump(std::shared_ptr<const Engine> engine, TaskRunner runner);

  void run();
  std::expected<void, ApiError> pass();
  // False when the job was stopped between the listing and the claim.
  std::expected<bool, ApiError> start_job(const storage::repos::JobRow& row);
  std::expected<void, ApiError> put_back(const storage::repos::JobRow& claimed);

  std::shared_ptr<const Engine> engine_;
  TaskRunner runner_;
  JobThreads threads_;
  std::jthread thread_;
};

}  // namespace engine::jobs
