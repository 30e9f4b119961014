#pragma once

// The default markets of the settings as a user types them, read by the
// engine's market list parser with the store named as settings messages
// name it.
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/api_error.h"
#include "quor-core/vocab.h"

namespace engine::settings {

// "Apple" or "Google", the store as messages name it.
std::string_view store_display_name(quor_core::Store store);

// As engine::parse_market_list: an unknown code fails the whole list with
// invalid_input "unknown Apple market \" ZZ \"", quoting the code as given.
std::expected<std::vector<std::string>, ApiError> parse_market_list(
    quor_core::Store store, std::span<const std::string> codes);

}  // namespace engine::settings
