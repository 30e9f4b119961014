#pragma once

// The AI's search phrases for keyword labels in markets that are not
// searched in English.
#include <expected>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "ai/runner.h"
#include "ai/tasks/localize_keywords.h"
#include "engine/base/api_error.h"
#include "quor-core/markets.h"
#include "storage/repos/projects.h"

namespace engine::workflows {

// One result per (label, market) pair, the market's country lower case,
// asked of the calling job's runner. `stop` (the job's token) ends a running
// request with cancelled "stopped".
std::expected<std::vector<ai::tasks::LocalizedKeyword>, ApiError> localize_phrases(
    const ai::AiRunner& runner, std::stop_token stop, const storage::repos::Project& project,
    std::span<const quor_core::MarketInfo* const> markets, std::span<const std::string> labels);

}  // namespace engine::workflows
