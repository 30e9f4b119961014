#pragma once

// ASCII-only case mapping, character classes and trimming, for codes,
// hosts, header names and numbers: every byte outside "A".."Z" / "a".."z"
// stays as it is, so UTF-8 text passes through untouched. The one home of
// these helpers; a file of its own needs none.
#include <cstdint>
#include <optional>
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

constexpr bool is_ascii_hex_digit(char c) {
  const char lower = to_ascii_lower(c);
  return is_ascii_digit(c) || (lower >= 'a' && lower <= 'f');
}

constexpr bool is_ascii_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr bool is_ascii_alnum(char c) {
  return is_ascii_letter(c) || is_ascii_digit(c);
}

std::string ascii_lower(std::string_view text);
std::string ascii_upper(std::string_view text);

// True when `text` is one or more ASCII digits, nothing else.
bool is_ascii_digits(std::string_view text);

// The number `text` writes in decimal: one optional leading "+", then one
// or more ASCII digits that fit 64 bits. Nothing for anything else (a lone
// sign, a "-", blanks, other characters, overflow).
std::optional<std::uint64_t> parse_plain_unsigned(std::string_view text);

// `text` without leading and trailing ASCII white space (space, \t, \n,
// \v, \f, \r); utf8::trim_white_space is the one for text people write.
std::string_view trim_ascii_space(std::string_view text);

// True when `a` and `b` have the same length and are equal once ASCII
// letters are folded to lower case.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

}  // namespace quor_core
