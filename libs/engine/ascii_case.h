#pragma once

// Comparison of texts that ignores the case of ASCII letters only; the
// workflows compare locale codes, phrases and market codes with it.
#include <string_view>

namespace engine {

// True when `a` and `b` are equal after folding "A".."Z" to "a".."z"; every
// other byte, UTF-8 continuation bytes included, must match exactly. The
// caller checks first that the lengths are equal. Works on blocks of 16
// bytes, which the compiler turns into vector instructions.
bool eq_ignore_ascii_case_simd(std::string_view a, std::string_view b);

}  // namespace engine
