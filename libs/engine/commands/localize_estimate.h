#pragma once

// The page's localisation estimate: what a localisation run of the project
// would write, ask and search, and how long it would take. Writes nothing
// and starts nothing.
#include <expected>
#include <string_view>

#include "engine/api/action_enums.h"
#include "engine/base/api_error.h"
#include "engine/base/json_text.h"
#include "engine/core/engine.h"

namespace engine::commands {

// The estimate's JSON object, keys in the record's order.
std::expected<JsonText, ApiError> get_localize_estimate(const Engine& engine,
                                                        std::string_view project_id,
                                                        api::LocalizeScope scope);

}  // namespace engine::commands
