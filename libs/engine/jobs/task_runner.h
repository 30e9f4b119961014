#pragma once

// What runs a job's task on the job's thread. The pump and the job
// supervisor call it without knowing the workflows: the program hands them
// workflows::run_job_task, tests of the pump a stand-in.
#include <expected>
#include <functional>

#include "engine/base/api_error.h"
#include "engine/base/asset_bundle.h"
#include "engine/jobs/job_ctx.h"
#include "engine/jobs/job_task.h"

namespace engine::jobs {

using TaskRunner = std::function<std::expected<void, ApiError>(
    const JobCtx& ctx, const JobTask& task, const AssetBundle& bundle)>;

}  // namespace engine::jobs
