#pragma once

// Environment variables as the system reads them.
#include <optional>
#include <string_view>

namespace quor_core {

// The value of `name` when it is set and well-formed UTF-8; a value that
// is not is treated as unset.
std::optional<std::string_view> utf8_env(const char* name);

}  // namespace quor_core
