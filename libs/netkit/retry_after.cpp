#include "netkit/retry_after.h"

#include <algorithm>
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
  return quor_core::parse_plain_unsigned(trim_blanks(*raw));
}

}  // namespace netkit
