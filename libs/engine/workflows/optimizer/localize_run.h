#pragma once

// The localisation run: the chosen listing written in each target locale
// and stored as that locale's draft. On the markets path the locales go one
// by one, each with its own candidate phrases; with the scope "all" the
// locales go in batches whose core phrases are translated for every market
// of the batch at once, as many batches at a time as the AI pool has slots.
// A stop ends the run at its next step; drafts written so far stay.
#include <expected>

#include "engine/base/api_error.h"
#include "engine/base/asset_bundle.h"
#include "engine/jobs/job_ctx.h"
#include "engine/jobs/job_task.h"
#include "storage/repos/projects.h"

namespace engine::workflows::optimizer {

// invalid_input "pick at least one locale other than the main listing
// locale" without targets; a remaining run with nothing left succeeds
// without touching the document. Succeeds when any locale was written;
// ai_error with the run's summary when every locale failed.
std::expected<void, ApiError> optimizer_localize(const jobs::JobCtx& ctx, const AssetBundle& bundle,
                                                 const storage::repos::Project& project,
                                                 const jobs::task::OptimizerLocalize& task);

}  // namespace engine::workflows::optimizer
