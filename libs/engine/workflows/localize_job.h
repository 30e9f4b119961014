#pragma once

// The body of a localize job: gives keywords their search phrases in a
// project's markets, then, when asked, queues a check of them.
#include <expected>

#include "engine/base/api_error.h"
#include "engine/base/asset_bundle.h"
#include "engine/jobs/job_ctx.h"
#include "engine/jobs/job_task.h"
#include "storage/repos/projects.h"

namespace engine::workflows {

// One progress step ("Localizing"), translated by the AI set up in the
// settings when there is one (its prompts from `bundle`). The task's keyword
// ids and markets narrow the work as add_phrases reads them; the follow-up
// check covers the same markets. A stop ends it "cancelled" at its next
// report.
std::expected<void, ApiError> localize_job(const jobs::JobCtx& ctx, const AssetBundle& bundle,
                                           const storage::repos::Project& project,
                                           const jobs::task::Localize& task);

}  // namespace engine::workflows
