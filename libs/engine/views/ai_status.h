#pragma once

// The AI status report: one entry per provider the engine can drive, in
// the order claude_code, codex, opencode, ollama. The bridge method and
// the page command of that name both answer it.
#include <expected>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "engine/views/ai_provider_status.h"

namespace engine::views {

// Reads the settings (their failure is the only error) and the latency
// table, then asks the providers one after another, never at once.
std::expected<std::vector<AiProviderStatus>, ApiError> ai_status(const Engine& engine);

// The report as the JSON array both callers answer.
nlohmann::ordered_json ai_status_to_value(std::span<const AiProviderStatus> statuses);

}  // namespace engine::views
