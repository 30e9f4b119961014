#pragma once

// Creative generation: the AI writes a project's captions, its event texts
// or both from the listing work, and the answer is merged into the draft.
#include <cstdint>
#include <expected>
#include <optional>

#include "engine/base/api_error.h"
#include "engine/base/asset_bundle.h"
#include "engine/jobs/job_ctx.h"
#include "engine/jobs/job_task.h"
#include "storage/repos/projects.h"

namespace engine::workflows::creative {

// Refuses asking for no captions and no event: "Choose captions, the
// event, or both."
std::expected<void, ApiError> check_creative_selection(std::optional<std::uint32_t> captions,
                                                       std::optional<bool> event);

// The body of a creative job. The caption count is the job's, else the
// draft's count (5 for none), at most the store's; the event is written
// unless the job says no. What was not asked for keeps its saved text; the
// rationale is always replaced.
std::expected<void, ApiError> generate_creative(const jobs::JobCtx& ctx, const AssetBundle& bundle,
                                                const storage::repos::Project& project,
                                                const jobs::task::Creative& task);

}  // namespace engine::workflows::creative
