#pragma once

// The action that changes how the engine itself runs: "settings.save".
#include <expected>

#include <nlohmann/json_fwd.hpp>

#include "engine/base/api_error.h"
#include "engine/core/engine.h"

namespace engine::workflows {

// Saves the settings object (settings_storage.h) and applies at once what
// steers running parts: the store pacing and, by waking the job pump, the
// parallel limit. A refused value applies nothing; a new pinned agent copy
// must be one that discovery found.
std::expected<void, ApiError> save_and_apply_settings(const Engine& engine,
                                                      const nlohmann::json& incoming);

}  // namespace engine::workflows
