#pragma once

// The rank check job: every planned (country, phrase) of a project looked
// up one after another, each leaving its stored page and a check-log row;
// then the market metrics, the rank alerts (handed on to the user's
// channels at once when the digest is "instant"), the project's
// last-checked time and a board refresh.
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/api_error.h"
#include "engine/jobs/job_ctx.h"
#include "storage/repos/projects.h"

namespace engine::workflows {

// `markets` keeps only those countries (exactly as written); `force`
// searches again what today already has. A phrase that fails is logged and
// skipped; throttling past the job's pauses or a stop inside a phrase
// merges the metrics of what was checked and ends the run with that error,
// without alerts or stamp. A stop seen between phrases ends it at once.
// When no phrase succeeded and some failed, the run ends with the last
// failure after everything else was done.
std::expected<void, ApiError> run_rank_check(const jobs::JobCtx& job,
                                             const storage::repos::Project& project,
                                             const std::optional<std::vector<std::string>>& markets,
                                             bool force);

}  // namespace engine::workflows
