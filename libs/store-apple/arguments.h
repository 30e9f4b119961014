#pragma once

// Checks of the arguments every App Store request is built from. They run
// before any cache probe or request, so bad input never reaches the store.
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store-apple/apple_store_error.h"

namespace store_apple {

// Two ASCII letters after trimming white space, lower-cased ("US " gives
// "us"); else InvalidInput "invalid country code '{}'" naming the argument
// as given.
std::expected<std::string, AppleStoreError> normalize_country_code(std::string_view country);

// The trimmed ids, each kept once at its first place; every id must be
// ASCII digits, else InvalidInput "invalid app id '{}'" (the trimmed id).
std::expected<std::vector<std::string>, AppleStoreError> collect_unique_app_ids(
    std::span<const std::string> app_ids);

// The trimmed value; a blank one fails with InvalidInput "{name} is empty".
std::expected<std::string, AppleStoreError> ensure_arg_not_empty(std::string_view value,
                                                                 std::string_view name);

}  // namespace store_apple
