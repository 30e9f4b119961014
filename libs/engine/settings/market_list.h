#pragma once

// Lists of market codes as a user types them: the default markets of the
// settings and the markets a project action names.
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

// Each code trimmed and lower-cased, repeats dropped (the first stays). A
// code that is not a market of the store fails the whole list with
// invalid_input "unknown Apple market \" ZZ \"", quoting the code as given.
std::expected<std::vector<std::string>, ApiError> parse_market_list(
    quor_core::Store store, std::span<const std::string> codes);

}  // namespace engine::settings
