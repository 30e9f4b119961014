#include "netkit/retry_after.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "quor-core/text/ascii.h"

namespace netkit {
namespace {

bool is_visible_or_blank(char c) {
  return c == ' ' || c == '\t' || (c > 0x20 && c < 0x7F);
}

std::string_view trim_blanks(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::optional<std::uint64_t> parse_retry_after(const Headers& headers) {
  const auto raw = find_header(headers, "Retry-After");
  if (!raw || !std::ranges::all_of(*raw, is_visible_or_blank)) return std::nullopt;
  std::string_view digits = trim_blanks(*raw);
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (!quor_core::is_ascii_digits(digits)) return std::nullopt;
  std::uint64_t seconds = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), seconds);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return seconds;
}

}  // namespace netkit
