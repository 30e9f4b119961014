/*
 * Each helper maps or tests one byte at a time, so the bytes of UTF-8 sequences pass through
 * untouched.
 */
#include "quor-core/text/ascii.h"

#include <algorithm>
#include <charconv>

namespace quor_core {

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), to_ascii_lower);
  return out;
}

std::string ascii_upper(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), to_ascii_upper);
  return out;
}

bool is_ascii_digits(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, is_ascii_digit);
}

std::optional<std::uint64_t> parse_plain_unsigned(std::string_view text) {
  // The sign is stripped before the digit check, so a lone "+" leaves empty text and is rejected,
  // and "-" never reaches from_chars. After the check, from_chars fails only on values above 2^64
  // - 1, such as 18446744073709551616.
  if (text.starts_with('+')) text.remove_prefix(1);
  if (!is_ascii_digits(text)) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string_view trim_ascii_space(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\r\f\v";
  const auto first = text.find_first_not_of(kSpace);
  // Empty or all-white-space input gives an empty view.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b,
                            [](char x, char y) { return to_ascii_lower(x) == to_ascii_lower(y); });
}

}  // namespace quor_core
