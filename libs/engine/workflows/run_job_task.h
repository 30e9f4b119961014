#pragma once

// The job-task runner: the one place where a job's task turns into work.
// Every task kind runs its workflow from the first progress report to the
// last write and ends with success or the ApiError that stopped it
// ("cancelled" when the job was stopped). What a workflow wrote before a
// failure stays written; no step is retried.
#include <expected>

#include "engine/base/api_error.h"
#include "engine/base/asset_bundle.h"
#include "engine/jobs/job_ctx.h"
#include "engine/jobs/job_task.h"

namespace engine::workflows {

// Reads the task's project first (a project removed meanwhile ends the job
// not_found before any progress), then runs the workflow of the task's
// kind. A kind whose workflow this build lacks fails with "unsupported".
// The jobs::TaskRunner of the program.
std::expected<void, ApiError> run_job_task(const jobs::JobCtx& ctx, const jobs::JobTask& task,
                                           const AssetBundle& bundle);

}  // namespace engine::workflows
