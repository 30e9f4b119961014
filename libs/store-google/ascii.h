#pragma once

// ASCII case mapping for codes, hosts and languages; other bytes stay.
#include <string>
#include <string_view>

namespace store_google {

std::string ascii_lower(std::string_view text);
std::string ascii_upper(std::string_view text);

}  // namespace store_google
