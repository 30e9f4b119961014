#pragma once

// Asking the AI for new search phrases for a project, grounded in the
// listing of its main market and the keywords it already tracks, and
// storing the accepted ones as keywords (source ai).
#include <cstdint>
#include <expected>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "ai/runner.h"
#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "storage/repos/projects.h"

namespace engine::workflows {

struct SuggestionRequest {
  std::uint64_t count = 0;          // new ideas wanted; the AI is asked for 5..40
  std::optional<std::string> hint;  // the user's focus, put before the description
  // Also store the phrases the AI found in the listing itself (section
  // listing); otherwise only the new ideas (section idea) are kept.
  bool include_listing = false;
};

// The ids of the keywords added, in the answer's order; phrases the project
// tracks already are skipped. Everything is read before the AI is asked,
// and nothing is written when it fails (an AI error through
// ApiError::from_ai; a stop gives cancelled "stopped").
std::expected<std::vector<std::int64_t>, ApiError> suggest_keywords(
    const Engine& engine, const ai::AiRunner& runner, std::stop_token stop,
    const storage::repos::Project& project, const SuggestionRequest& request);

}  // namespace engine::workflows
