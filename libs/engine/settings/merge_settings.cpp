/*
 * Lays a partial settings JSON value over a base, recursing through the members they share.
 */
#include "engine/settings/merge_settings.h"

#include <nlohmann/json.hpp>

namespace engine::settings {

nlohmann::json merge_settings_value(const nlohmann::json& base, const nlohmann::json& incoming) {
  // A non-object on either side replaces the base whole, which also ends the recursion.
  if (!base.is_object() || !incoming.is_object()) return incoming;
  nlohmann::json merged = base;
  for (const auto& [name, value] : incoming.items()) {
    const auto current = base.find(name);
    if (current == base.end()) {
      merged[name] = value;
    } else if (name == "defaultMarkets") {
      if (current->is_object() && value.is_object()) {
        // update() replaces each store's list whole: base {apple:[a], google:[b]} with {apple:[]}
        // gives {apple:[], google:[b]}.
        merged[name].update(value);
      } else {
        merged[name] = value;
      }
    } else {
      merged[name] = merge_settings_value(*current, value);
    }
  }
  return merged;
}

}  // namespace engine::settings
