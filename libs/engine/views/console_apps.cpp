/*
 * Turns the store's console apps into a JSON array, one api::to_value entry per app in list order,
 * and console_apps passes any listing error through unchanged.
 */
#include "engine/views/console_apps.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "quor-core/try.h"

namespace engine::views {

nlohmann::ordered_json console_apps_to_value(const std::vector<ConsoleApp>& apps) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const ConsoleApp& app : apps) list.push_back(api::to_value(app));
  return list;
}

std::expected<nlohmann::ordered_json, ApiError> console_apps(const Engine& engine,
                                                             quor_core::Store store,
                                                             std::stop_token stop) {
  return console_apps_to_value(TRY(list_console_apps(engine, store, std::move(stop))));
}

}  // namespace engine::views
