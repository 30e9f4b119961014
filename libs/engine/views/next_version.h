#pragma once

// Which App Store version a publish of a project would go into.
#include <expected>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/base/api_error.h"
#include "engine/core/engine.h"

namespace engine::views {

struct NextVersion {
  std::optional<std::string> editable;  // the App Store version still editable
  std::string suggested;                // "" on Google Play
};

// Google Play projects answer {null, ""} without asking the console.
std::expected<NextVersion, ApiError> next_version(const Engine& engine, std::string_view project_id,
                                                  std::stop_token stop = {});

nlohmann::ordered_json to_value(const NextVersion& next);

}  // namespace engine::views
