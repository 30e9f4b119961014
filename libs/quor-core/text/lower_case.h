#pragma once

// Unicode lower case of whole texts, for keys that must match the way
// people type a phrase in any script ("Éclair" and "éclair").
#include <string>
#include <string_view>

namespace quor_core {

// The full lower-case mapping of every character (one character may become
// several, and a final capital sigma becomes "ς"), independent of any
// locale. Ill-formed UTF-8 reads as U+FFFD.
std::string to_lower_case(std::string_view text);

}  // namespace quor_core
