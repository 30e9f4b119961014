#pragma once

#include <string>

namespace engine {

// A result written as compact JSON text already, by a writer that goes
// straight from a large record to text instead of through a value tree.
struct JsonText {
  std::string text;
};

}  // namespace engine
