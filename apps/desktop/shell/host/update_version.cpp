/*
 * Parses strict dot-separated version texts into numbers, compares two versions part by part, and
 * takes the "version:" field out of a trusted comment.
 */
#include "shell/host/update_version.h"

#include <algorithm>

namespace vantorium_desktop_lib {
namespace {

constexpr std::size_t kMaxParts = 4;
constexpr std::size_t kMaxDigits = 9;

}  // namespace

std::optional<UpdateVersion> UpdateVersion::parse(std::string_view text) {
  UpdateVersion version;
  while (true) {
    const std::size_t dot = text.find('.');
    const std::string_view part = text.substr(0, dot);
    // An empty part rejects "", ".1", "1." and "1..2". Nine digits at most keeps a value at or
    // below 999999999, which fits in uint32 without overflow.
    if (part.empty() || part.size() > kMaxDigits ||
        !std::ranges::all_of(part, [](char c) { return c >= '0' && c <= '9'; })) {
      return std::nullopt;
    }
    std::uint32_t value = 0;
    for (const char c : part) value = value * 10 + static_cast<std::uint32_t>(c - '0');
    version.parts_.push_back(value);
    // A fifth part is pushed and then refused, so "1.2.3.4.5" fails.
    if (version.parts_.size() > kMaxParts) return std::nullopt;
    if (dot == std::string_view::npos) return version;
    text.remove_prefix(dot + 1);
  }
}

std::strong_ordering operator<=>(const UpdateVersion& a, const UpdateVersion& b) {
  const std::size_t parts = std::max(a.parts_.size(), b.parts_.size());
  for (std::size_t i = 0; i < parts; ++i) {
    // The comparison is numeric, not textual: "1.10" is newer than "1.9" because 10 > 9.
    const std::uint32_t left = i < a.parts_.size() ? a.parts_[i] : 0;
    const std::uint32_t right = i < b.parts_.size() ? b.parts_[i] : 0;
    if (left != right) return left <=> right;
  }
  return std::strong_ordering::equal;
}

std::optional<std::string_view> trusted_comment_version(std::string_view comment) {
  constexpr std::string_view kField = "version:";
  while (!comment.empty()) {
    // Fields are split at each single tab or space. Doubled separators give empty fields, which
    // are skipped. "version:" with nothing after it yields an empty view, which
    // UpdateVersion::parse refuses. The result points into `comment`.
    const std::size_t end = comment.find_first_of("\t ");
    const std::string_view field = comment.substr(0, end);
    if (field.starts_with(kField)) return field.substr(kField.size());
    if (end == std::string_view::npos) break;
    comment.remove_prefix(end + 1);
  }
  return std::nullopt;
}

}  // namespace vantorium_desktop_lib
