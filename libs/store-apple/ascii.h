#pragma once

#include <algorithm>
#include <string_view>

namespace store_apple {

// True when `text` is one or more ASCII digits, nothing else.
inline bool is_ascii_digits(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace store_apple
