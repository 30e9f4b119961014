#pragma once

// The body of a popularity job: every connected source is asked at once
// for the scores of a project's phrases, one market after the other, and
// what comes back is stored as soon as all have answered.
#include <expected>

#include "engine/base/api_error.h"
#include "engine/jobs/job_ctx.h"
#include "engine/jobs/job_task.h"
#include "storage/repos/projects.h"

namespace engine::workflows {

// One progress step per market, in country order. A source that does not
// serve the market is passed over, and the market is noted in the
// registry for the source's status; any other failure of a source is noted
// and the run goes on. Fails "popularity_error" with the first failure only
// when nothing was stored at all; a stop ends it "cancelled" at its next
// report, keeping the markets done.
std::expected<void, ApiError> fetch_popularity_job(const jobs::JobCtx& ctx,
                                                   const storage::repos::Project& project,
                                                   const jobs::task::Popularity& task);

}  // namespace engine::workflows
