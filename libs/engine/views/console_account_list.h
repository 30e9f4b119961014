#pragma once

// The developer-console accounts as the page lists them: each connected
// account of both stores by id, with its health and the number of projects
// bound to it.
#include <expected>

#include <nlohmann/json.hpp>

#include "engine/base/api_error.h"
#include "engine/core/engine.h"

namespace engine::views {

// [{id, store, label, appCount, status, message}], read in one transaction.
std::expected<nlohmann::ordered_json, ApiError> console_accounts(const Engine& engine);

}  // namespace engine::views
