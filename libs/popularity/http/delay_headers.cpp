/*
 * Reads delay and quota headers strictly. Both go through the same filter, which rejects
 * non-visible bytes and trims blanks, then drop one leading '+'. from_chars must then consume the
 * whole remaining text. Seconds are parsed as a double and turned into rounded, saturating
 * nanoseconds.
 */
#include "popularity/http/delay_headers.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace popularity::http {
namespace {

// The value trimmed of ASCII white space; none when it holds a byte outside
// visible ASCII other than tab.
std::optional<std::string_view> visible_header_value(const netkit::Headers& headers,
                                                     std::string_view name) {
  const auto value = netkit::find_header(headers, name);
  if (!value) return std::nullopt;
  for (const char c : *value) {
    const auto byte = static_cast<unsigned char>(c);
    // Control bytes and bytes of 0x7f or above reject the whole value, so a value with non-ASCII
    // text yields none instead of a partial parse.
    if (byte != '\t' && (byte < 0x20 || byte > 0x7e)) return std::nullopt;
  }
  const auto first = value->find_first_not_of(" \t");
  // An all-blank value gives an empty view, which both readers then reject.
  if (first == std::string_view::npos) return std::string_view{};
  return value->substr(first, value->find_last_not_of(" \t") - first + 1);
}

std::string_view without_plus(std::string_view text) {
  return text.starts_with('+') ? text.substr(1) : text;
}

}  // namespace

std::optional<std::chrono::nanoseconds> header_seconds(const netkit::Headers& headers,
                                                       std::string_view name) {
  const auto value = visible_header_value(headers, name);
  if (!value) return std::nullopt;
  const std::string_view text = without_plus(*value);
  double seconds = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  // "Inf" and "NaN" parse but fail the finite check below, and an out-of-range text such as
  // "1e400" fails here. "0.5" gives 500000000 ns.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  if (!std::isfinite(seconds) || seconds < 0) return std::nullopt;
  const double nanos = std::round(seconds * 1e9);
  constexpr auto kLongest = std::numeric_limits<std::chrono::nanoseconds::rep>::max();
  // Compared before the cast, since converting a double past the range of rep is undefined. "1e10"
  // seconds saturates to the longest duration.
  if (nanos >= static_cast<double>(kLongest)) return std::chrono::nanoseconds(kLongest);
  return std::chrono::nanoseconds(static_cast<std::chrono::nanoseconds::rep>(nanos));
}

std::optional<std::uint32_t> remaining_quota(const netkit::Headers& headers) {
  const auto value = visible_header_value(headers, "ratelimit-remaining");
  if (!value) return std::nullopt;
  const std::string_view text = without_plus(*value);
  std::uint32_t count = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  // A leading '-' fails the unsigned parse, "4294967296" is out of range, and "++5" still holds a
  // '+' after the single strip, so all three yield none.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return count;
}

}  // namespace popularity::http
