#pragma once

// ASCII-only case mapping and digit checks, for codes, hosts, header names
// and numbers: every byte outside "A".."Z" / "a".."z" stays as it is, so
// UTF-8 text passes through untouched.
#include <string>
#include <string_view>

namespace quor_core {

constexpr char to_ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char to_ascii_upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr bool is_ascii_digit(char c) {
  return c >= '0' && c <= '9';
}

std::string ascii_lower(std::string_view text);
std::string ascii_upper(std::string_view text);

// True when `text` is one or more ASCII digits, nothing else.
bool is_ascii_digits(std::string_view text);

// True when `a` and `b` have the same length and are equal once ASCII
// letters are folded to lower case.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

}  // namespace quor_core
