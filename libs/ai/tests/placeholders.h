#pragma once

// Whether a rendered prompt still holds a template placeholder.
#include <string_view>

namespace ai::testing {

// True when `text` holds "{name}": one or more of "a".."z" and "_" between
// braces, the form a template names a variable in.
inline bool has_placeholder(std::string_view text) {
  for (std::size_t open = text.find('{'); open != std::string_view::npos;
       open = text.find('{', open + 1)) {
    std::size_t end = open + 1;
    while (end < text.size() && ((text[end] >= 'a' && text[end] <= 'z') || text[end] == '_')) {
      ++end;
    }
    if (end > open + 1 && end < text.size() && text[end] == '}') return true;
  }
  return false;
}

}  // namespace ai::testing
