#pragma once

// One assistant turn, the body of an "assistant" job: the user's message is
// stored, the agent is shown the project (the keyword board, or the
// optimizer's options in the listing thread), the tracked markets and the
// recent conversation, its answer is checked (one repair) and stored as the
// assistant's message with its proposed changes.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>

#include "engine/base/api_error.h"
#include "engine/base/asset_bundle.h"
#include "engine/core/engine.h"
#include "engine/jobs/job_ctx.h"
#include "engine/jobs/job_task.h"
#include "storage/repos/projects.h"

namespace engine::workflows::assistant {

// At most 120 keyword rows, one line each, with every market's phrase,
// rank, volume and difficulty.
std::expected<std::string, ApiError> describe_board_for_assistant(const Engine& engine,
                                                                  std::int64_t project_id);

struct OptimizerSummary {
  std::string text;
  std::size_t option_count = 0;
};

// A line per listing option (numbered from 0, as the agent names them) and
// per measured phrase.
std::expected<OptimizerSummary, ApiError> describe_optimizer_for_assistant(const Engine& engine,
                                                                           std::int64_t project_id);

// Progress "Thinking" (0 of 2), "Saving proposals" (1 of 2), then 2 of 2.
// With assistantAutoRunChecks on, a rank-check proposal is carried out at
// once.
std::expected<void, ApiError> run_assistant_turn(const jobs::JobCtx& ctx, const AssetBundle& bundle,
                                                 const storage::repos::Project& project,
                                                 const jobs::task::Assistant& task);

}  // namespace engine::workflows::assistant
