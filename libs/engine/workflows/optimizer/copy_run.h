#pragma once

// The long-copy run: the main listing's description (and, on the App
// Store, its promotional text) written around the copy's target phrases and
// kept in the document's copy for the user to edit and publish.
#include <expected>

#include "engine/base/api_error.h"
#include "engine/base/asset_bundle.h"
#include "engine/jobs/job_ctx.h"
#include "engine/jobs/job_task.h"
#include "storage/repos/projects.h"

namespace engine::workflows::optimizer {

// Writes only the requested fields (none: every long-copy field of the
// store) and the rationale; the copy's other fields stay as they are.
// invalid_input "start the optimizer first" before any start run.
std::expected<void, ApiError> optimizer_copy(const jobs::JobCtx& ctx, const AssetBundle& bundle,
                                             const storage::repos::Project& project,
                                             const jobs::task::OptimizerCopy& task);

}  // namespace engine::workflows::optimizer
