#pragma once

// A project's creative draft as the page reads it: the captions and the
// in-app event with the project's id, store and the store's limits.
#include <expected>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/base/api_error.h"
#include "engine/core/engine.h"

namespace engine::views {

// get_creative: keys in the page's order.
std::expected<nlohmann::ordered_json, ApiError> get_creative(const Engine& engine,
                                                             std::string_view project_id);

}  // namespace engine::views
