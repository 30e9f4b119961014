#pragma once

// The body of a suggest job: new keyword ideas from the AI, their search
// phrases in every market of the project, then a check of them.
#include <expected>

#include "engine/base/api_error.h"
#include "engine/base/asset_bundle.h"
#include "engine/jobs/job_ctx.h"
#include "engine/jobs/job_task.h"
#include "storage/repos/projects.h"

namespace engine::workflows {

// Two progress steps ("Asking AI for ideas", "Localizing"). The task's
// count (15 when absent) is held to 5..40; only the new ideas are kept,
// never the phrases found in the listing. A check is queued only when a
// keyword was added.
std::expected<void, ApiError> suggest_job(const jobs::JobCtx& ctx, const AssetBundle& bundle,
                                          const storage::repos::Project& project,
                                          const jobs::task::Suggest& task);

}  // namespace engine::workflows
