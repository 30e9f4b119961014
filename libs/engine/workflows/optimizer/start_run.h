#pragma once

// The runs that draft listing options: a fresh start (the tracked phrases
// measured, new ones scouted and measured, three options composed) and more
// options for a started optimisation.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "ai/runner.h"
#include "engine/base/api_error.h"
#include "engine/base/asset_bundle.h"
#include "engine/jobs/job_ctx.h"
#include "engine/jobs/job_task.h"
#include "storage/repos/projects.h"

namespace engine::workflows::optimizer {

// `count` options (1 to 5) composed around the measured phrases and added
// after the document's own; the AI's pick is marked recommended unless an
// option already is. invalid_input "start the optimizer first" before any
// start run.
std::expected<void, ApiError> compose_listing_options(const jobs::JobCtx& ctx,
                                                      const ai::AiRunner& runner,
                                                      const storage::repos::Project& project,
                                                      std::uint32_t count,
                                                      const std::optional<std::string>& directions);

// Resets the document for the task's locale, then measures, scouts and
// composes, reporting each of the three steps.
std::expected<void, ApiError> optimizer_start(const jobs::JobCtx& ctx, const AssetBundle& bundle,
                                              const storage::repos::Project& project,
                                              const jobs::task::OptimizerStart& task);

// The provider of the settings, then one composing step.
std::expected<void, ApiError> optimizer_more(const jobs::JobCtx& ctx, const AssetBundle& bundle,
                                             const storage::repos::Project& project,
                                             const jobs::task::OptimizerMore& task);

}  // namespace engine::workflows::optimizer
