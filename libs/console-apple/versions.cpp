/*
 * Reads version strings as dot-separated unsigned numbers and orders them number by number, with
 * missing pieces counting as zero. These readings suggest the next version string and pick which
 * App Store version or app info may still be edited. Both choices depend on the state names listed
 * in kEditableStates.
 */
#include "console-apple/versions.h"

#include <algorithm>
#include <array>
#include <limits>

#include "quor-core/text/ascii.h"
#include "quor-core/text/utf8.h"

namespace console_apple {
namespace {

// Compared by exact, case-sensitive equality.
constexpr std::array<std::string_view, 5> kEditableStates = {
    "PREPARE_FOR_SUBMISSION", "DEVELOPER_REJECTED", "METADATA_REJECTED", "INVALID_BINARY",
    "REJECTED"};

// The shorter list is padded with zeros, so [1] and [1, 0, 0] are equal. The first differing piece
// decides, so [1, 9] is less than [1, 10].
std::strong_ordering compare_parts(const std::vector<std::uint64_t>& a,
                                   const std::vector<std::uint64_t>& b) {
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const std::uint64_t left = i < a.size() ? a[i] : 0;
    const std::uint64_t right = i < b.size() ? b[i] : 0;
    if (left != right) return left <=> right;
  }
  return std::strong_ordering::equal;
}

}  // namespace

// A missing dot makes find return npos, which min clamps to the end, so the last piece is read
// like the others. Any piece that fails parse_plain_unsigned, including an empty one as in "1..2"
// or "1.2.", rejects the whole string. A success always holds at least one number.
std::optional<std::vector<std::uint64_t>> parse_version_parts(std::string_view text) {
  text = quor_core::utf8::trim_white_space(text);
  std::vector<std::uint64_t> parts;
  for (std::size_t start = 0;;) {
    const std::size_t dot = std::min(text.find('.', start), text.size());
    const auto part = quor_core::parse_plain_unsigned(text.substr(start, dot - start));
    if (!part) return std::nullopt;
    parts.push_back(*part);
    if (dot == text.size()) return parts;
    start = dot + 1;
  }
}

std::strong_ordering compare_version_strings(std::string_view a, std::string_view b) {
  // An unreadable string becomes an empty list, which compares like all zeros. "abc" therefore
  // equals "0".
  return compare_parts(parse_version_parts(a).value_or(std::vector<std::uint64_t>{}),
                       parse_version_parts(b).value_or(std::vector<std::uint64_t>{}));
}

std::string suggest_next_version_string(std::span<const AppStoreVersion> versions) {
  std::optional<std::vector<std::uint64_t>> best;
  for (const AppStoreVersion& version : versions) {
    auto parts = parse_version_parts(version.version_string);
    // The test uses <= 0, so an equal later version replaces the current best: the last of equal
    // strings wins.
    if (parts && (!best || compare_parts(*best, *parts) <= 0)) best = std::move(parts);
  }
  // The check runs before the increment, so a maximal last piece gives "1.0" instead of wrapping
  // to 0. back() is safe because a parsed version is never empty.
  if (!best || best->back() == std::numeric_limits<std::uint64_t>::max()) return "1.0";
  // Writing with to_string drops leading zeros: " 01.2 " becomes "1.3".
  ++best->back();
  std::string text;
  for (const std::uint64_t part : *best) {
    if (!text.empty()) text += '.';
    text += std::to_string(part);
  }
  return text;
}

bool is_editable_version_state(const std::optional<std::string>& state) {
  return state && std::ranges::find(kEditableStates, *state) != kEditableStates.end();
}

// The first editable version starts as best. A later one replaces it when its string is higher, or
// when the strings are equal and the later test holds. That holds when best has no date, or when
// both dates exist and best's date is not after the new one, compared as text. Equal dates
// therefore go to the later entry.
const AppStoreVersion* find_editable_store_version(std::span<const AppStoreVersion> versions) {
  const AppStoreVersion* best = nullptr;
  for (const AppStoreVersion& version : versions) {
    if (!is_editable_version_state(version.state)) continue;
    if (best == nullptr) {
      best = &version;
      continue;
    }
    const auto order = compare_version_strings(best->version_string, version.version_string);
    const bool later = !best->created_date ||
                       (version.created_date && *best->created_date <= *version.created_date);
    if (order < 0 || (order == 0 && later)) best = &version;
  }
  return best;
}

// The list order decides: the first app info in an editable state is returned, not the best one.
const AppInfo* find_editable_app_info(std::span<const AppInfo> infos) {
  const auto found = std::ranges::find_if(
      infos, [](const AppInfo& info) { return is_editable_version_state(info.state); });
  return found == infos.end() ? nullptr : &*found;
}

}  // namespace console_apple
