#pragma once

// Market codes as an action lists them, checked against a store's table.
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/api_error.h"
#include "quor-core/vocab.h"

namespace engine {

// Each code trimmed and ASCII lower-cased and looked up in the store's
// market table; repeats dropped, first-seen order kept. An unknown code:
// invalid_input 'unknown <store_name> market "<code as given>"'.
std::expected<std::vector<std::string>, ApiError> parse_market_list(
    quor_core::Store store, std::span<const std::string> codes, std::string_view store_name);

// The same, naming the store by its text form ("apple", "google").
std::expected<std::vector<std::string>, ApiError> parse_market_list(
    quor_core::Store store, std::span<const std::string> codes);

}  // namespace engine
