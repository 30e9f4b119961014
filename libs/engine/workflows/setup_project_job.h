#pragma once

// The job that readies a new project for tracking: links it to a console
// account that reaches its app, fills it from the store, gives it its
// first keywords when asked, localises them into its markets and queues
// its first rank check.
#include <expected>

#include "engine/base/api_error.h"
#include "engine/base/asset_bundle.h"
#include "engine/jobs/job_ctx.h"
#include "engine/jobs/job_task.h"
#include "engine/workflows/console_listing.h"
#include "storage/repos/projects.h"

namespace engine::workflows {

// `project` is the task's project as the job read it; `console` may be
// null (no console link or read). A project without keywords gets the
// AI's suggestions when an AI provider is set up, else its listing's
// title. The first failure ends the job and what earlier steps wrote
// stays.
std::expected<void, ApiError> setup_project_job(const jobs::JobCtx& ctx, const AssetBundle& bundle,
                                                const storage::repos::Project& project,
                                                const jobs::task::SetupProject& task,
                                                const ConsoleListingReader* console);

}  // namespace engine::workflows
