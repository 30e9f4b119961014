#pragma once

#include <cstddef>
#include <string>

namespace engine {

// A result written as compact JSON text already, by a writer that goes
// straight from a large record to text instead of through a value tree.
struct JsonText {
  std::string text;
};

// What a large text's writer reserves beyond the text, so that the
// bridge's reply envelope (its id, key names, closing brace and line feed)
// fits around it in the same buffer.
inline constexpr std::size_t kEnvelopeRoom = 256;

}  // namespace engine
