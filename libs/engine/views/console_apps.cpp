#include "engine/views/console_apps.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "quor-core/try.h"

namespace engine::views {

nlohmann::ordered_json console_apps_to_value(const std::vector<ConsoleApp>& apps) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const ConsoleApp& app : apps) {
    nlohmann::ordered_json row;
    row["accountId"] = app.account_id;
    row["store"] = quor_core::to_text(app.store);
    row["id"] = app.id;
    row["name"] = app.name;
    row["bundleId"] = app.bundle_id;
    row["iconUrl"] = nullptr;
    row["released"] = app.released;
    row["tracked"] = app.tracked;
    list.push_back(std::move(row));
  }
  return list;
}

std::expected<nlohmann::ordered_json, ApiError> console_apps(const Engine& engine,
                                                             quor_core::Store store,
                                                             std::stop_token stop) {
  return console_apps_to_value(TRY(list_console_apps(engine, store, std::move(stop))));
}

}  // namespace engine::views
