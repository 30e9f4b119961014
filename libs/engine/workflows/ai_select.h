#pragma once

// Choosing the AI provider and pinning one installed copy of its agent. A
// pinned copy is a program the engine later runs, so a path is accepted
// only when discovery found it, whichever action sets it.
#include <expected>

#include <nlohmann/json_fwd.hpp>

#include "engine/api/action_integrations.h"
#include "engine/base/api_error.h"
#include "engine/core/engine.h"

namespace engine::workflows {

// "ai.select": stores the provider, its model (absent clears it) and the
// pinned copy: the given path when discovery found it, otherwise the
// current pin if the provider stays the same, else none. Applies the
// saved run-time values; the job pump is not woken.
std::expected<void, ApiError> select_ai_provider(const Engine& engine, const api::AiSelect& select);

// The settings object with its "aiBinaryPath" checked: a new, non-null
// value must be a discovered copy of the provider the saved settings will
// name, and is replaced by its found form. When the provider changes, the
// stored pin (left out, or given unchanged) stays only when it is a found
// copy of the new provider, and is cleared otherwise. Anything else passes
// unchanged for the save to validate.
std::expected<nlohmann::json, ApiError> checked_pinned_copy(const Engine& engine,
                                                            nlohmann::json incoming);

}  // namespace engine::workflows
