#pragma once

// Which App Store version a publish of a project would go into.
#include <expected>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/api/consoles.h"
#include "engine/base/api_error.h"
#include "engine/core/engine.h"

namespace engine::views {

using api::NextVersion;
using api::to_value;

// Google Play projects answer {null, ""} without asking the console.
std::expected<NextVersion, ApiError> next_version(const Engine& engine, std::string_view project_id,
                                                  std::stop_token stop = {});

}  // namespace engine::views
