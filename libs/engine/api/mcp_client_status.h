#pragma once

// Where an AI client stands with the bridge, as the page lists it, written
// from its field table (records_errors.cpp) in declared order.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/api/action_enums.h"

namespace engine::api {

struct McpClientStatus {
  McpClientId id = McpClientId{};
  std::string_view name;  // the client's name as the user knows it
  bool detected = false;
  bool installed = false;
  bool stale = false;
  // Why the bridge cannot be added to this client as things stand (its
  // configuration path is a folder, or the file cannot be read).
  std::optional<std::string> problem = std::nullopt;
};

nlohmann::ordered_json to_value(const McpClientStatus& status);

}  // namespace engine::api
