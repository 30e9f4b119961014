#pragma once

// The job-task runner: the one place where a job's task turns into work.
// Every task kind runs its workflow from the first progress report to the
// last write and ends with success or the ApiError that stopped it
// ("cancelled" when the job was stopped). What a workflow wrote before a
// failure stays written; no step is retried.
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/api_error.h"
#include "engine/asset_bundle.h"
#include "engine/jobs/job_ctx.h"
#include "engine/jobs/job_task.h"

namespace engine::jobs {

// What runs a job's task on the job's thread; run_job_task in the program,
// a stand-in in tests of the pump.
using TaskRunner = std::function<std::expected<void, ApiError>(
    const JobCtx& ctx, const JobTask& task, const AssetBundle& bundle)>;

// Reads the task's project first (a project removed meanwhile ends the job
// not_found before any progress), then runs the workflow of the task's
// kind. A kind whose workflow this build lacks fails with "unsupported".
std::expected<void, ApiError> run_job_task(const JobCtx& ctx, const JobTask& task,
                                           const AssetBundle& bundle);

// The manual check job that set-up, brainstorm, suggestion and localisation
// queue for their project when they end: all markets unless `markets`
// names some, never forced.
std::expected<void, ApiError> queue_follow_up_check(
    const Engine& engine, std::int64_t project_id,
    std::optional<std::vector<std::string>> markets = std::nullopt);

}  // namespace engine::jobs
