#pragma once

// The apps of one store's connected developer-console accounts, as the page
// and the bridge read them.
#include <expected>
#include <stop_token>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/base/api_error.h"
#include "engine/core/console_apps.h"
#include "quor-core/vocab.h"

namespace engine::views {

// [{accountId, store, id, name, bundleId, iconUrl: null, released, tracked}]
nlohmann::ordered_json console_apps_to_value(const std::vector<ConsoleApp>& apps);

// The store's console apps (list_console_apps) in that form.
std::expected<nlohmann::ordered_json, ApiError> console_apps(const Engine& engine,
                                                             quor_core::Store store,
                                                             std::stop_token stop);

}  // namespace engine::views
