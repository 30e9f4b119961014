#pragma once

// The AI's search phrases for keyword labels in markets that are not
// searched in English.
#include <optional>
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

struct Translations {
  // One per (label, market) pair the agent answered, the market's country
  // lower case.
  std::vector<ai::tasks::LocalizedKeyword> phrases;
  // Why some pair (or every pair) has no phrase: the agent's error, or the
  // pairs its repaired answer still left out. None when every pair has one.
  std::optional<ApiError> failure;
};

// Asked of the calling job's runner. `stop` (the job's token) ends a
// running request with the failure cancelled "stopped".
Translations localize_phrases(const ai::AiRunner& runner, std::stop_token stop,
                              const storage::repos::Project& project,
                              std::span<const quor_core::MarketInfo* const> markets,
                              std::span<const std::string> labels);

}  // namespace engine::workflows
