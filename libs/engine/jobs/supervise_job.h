#pragma once

// Running one claimed job to its end on its own thread, and recording how
// it ended:
//
//   success                          -> done
//   "cancelled", stopped by the user -> cancelled (shown as stopped)
//   "cancelled" by the exit alone    -> queued again, from the start
//   any other error                  -> failed, with the error's message
//
// An exception escaping the job's workflow fails the job with "the job
// crashed unexpectedly". Whatever happens, the job then gives back what it
// held, in this order: its stop token, its pause entry, its project's place
// among the busy ones, its share of the parallel limit; then listeners hear
// of its project and the pump is woken. The job-progress event of the
// recorded row comes before all that.
#include <memory>
#include <stop_token>

#include "engine/core/engine.h"
#include "engine/jobs/job_threads.h"
#include "engine/jobs/task_runner.h"
#include "storage/repos/jobs.h"

namespace engine::jobs {

// `stop` is the stop source registered for the job (what job.stop fires);
// the engine's shutdown stops the job too, but sends it back to the queue.
void supervise_job(std::shared_ptr<const Engine> engine, const storage::repos::JobRow& row,
                   std::stop_source stop, const TaskRunner& runner, JobThreads::Slot& slot);

}  // namespace engine::jobs
