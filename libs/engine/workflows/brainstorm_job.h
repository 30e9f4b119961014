#pragma once

// The body of a brainstorm job: an app idea (the project's brief) becomes
// a working title, a tagline and the idea keywords of its niche, localised
// into the project's markets and followed by a rank check.
#include <expected>

#include "engine/base/api_error.h"
#include "engine/base/asset_bundle.h"
#include "engine/jobs/job_ctx.h"
#include "storage/repos/projects.h"

namespace engine::workflows {

// Progress "Brainstorming", "Localizing", then a report without text.
// Nothing is written until the AI has answered, so a failed or stopped
// AI task leaves the project as it was; after that the first failure ends
// the job and what was written stays. A main market the store does not
// know fails invalid_input 'unknown market "<code>"'.
std::expected<void, ApiError> brainstorm_job(const jobs::JobCtx& ctx, const AssetBundle& bundle,
                                             const storage::repos::Project& project);

}  // namespace engine::workflows
