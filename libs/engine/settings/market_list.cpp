/*
 * Binds the engine's market list parser to the store names used in settings messages.
 */
#include "engine/settings/market_list.h"

#include "engine/market_list.h"

namespace engine::settings {

// Every store other than Apple is named Google.
std::string_view store_display_name(quor_core::Store store) {
  return store == quor_core::Store::Apple ? "Apple" : "Google";
}

std::expected<std::vector<std::string>, ApiError> parse_market_list(
    quor_core::Store store, std::span<const std::string> codes) {
  return engine::parse_market_list(store, codes, store_display_name(store));
}

}  // namespace engine::settings
