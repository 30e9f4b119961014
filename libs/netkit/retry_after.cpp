#include "netkit/retry_after.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "quor-core/text/ascii.h"

namespace netkit {
namespace {

bool is_visible_or_blank(char c) {
  return c == ' ' || c == '\t' || (c > 0x20 && c < 0x7F);
}

// The first value of `name` trimmed of blanks and tabs; none when absent or
// holding a byte that is neither visible ASCII nor blank.
std::optional<std::string_view> visible_value(const Headers& headers, std::string_view name) {
  const auto raw = find_header(headers, name);
  if (!raw || !std::ranges::all_of(*raw, is_visible_or_blank)) return std::nullopt;
  const auto first = raw->find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::string_view{};
  return raw->substr(first, raw->find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::optional<std::uint64_t> parse_retry_after(const Headers& headers) {
  return header_count(headers, "Retry-After");
}

std::optional<std::chrono::nanoseconds> header_seconds(const Headers& headers,
                                                       std::string_view name) {
  const auto value = visible_value(headers, name);
  if (!value) return std::nullopt;
  const std::string_view text = value->starts_with('+') ? value->substr(1) : *value;
  double seconds = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  if (!std::isfinite(seconds) || seconds < 0) return std::nullopt;
  const double nanos = std::round(seconds * 1e9);
  constexpr auto kLongest = std::numeric_limits<std::chrono::nanoseconds::rep>::max();
  if (nanos >= static_cast<double>(kLongest)) return std::chrono::nanoseconds(kLongest);
  return std::chrono::nanoseconds(static_cast<std::chrono::nanoseconds::rep>(nanos));
}

std::optional<std::uint64_t> header_count(const Headers& headers, std::string_view name) {
  const auto value = visible_value(headers, name);
  if (!value) return std::nullopt;
  return quor_core::parse_plain_unsigned(*value);
}

}  // namespace netkit
