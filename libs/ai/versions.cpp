#include "ai/versions.h"

#include <re2/re2.h>

#include <charconv>
#include <cstdint>
#include <ranges>
#include <vector>

namespace ai {
namespace {

const RE2& version_pattern() {
  // \p{Nd}: any decimal digit, as a program may print one.
  static const RE2 pattern(R"((\p{Nd}+\.\p{Nd}+\.\p{Nd}+(?:[-+][0-9A-Za-z.\-]+)?))");
  return pattern;
}

// The numbers before the first "-" or "+"; a piece that is not a plain
// ASCII number that fits counts as 0.
std::vector<std::uint64_t> version_parts(std::string_view version) {
  version = version.substr(0, version.find_first_of("-+"));
  std::vector<std::uint64_t> parts;
  for (auto piece : std::views::split(version, '.')) {
    std::string_view text(piece);
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    parts.push_back(error == std::errc() && end == text.data() + text.size() ? value : 0);
  }
  return parts;
}

}  // namespace

std::optional<std::string> find_version(std::string_view text) {
  std::string match;
  if (!RE2::PartialMatch(text, version_pattern(), &match)) return std::nullopt;
  return match;
}

std::weak_ordering compare_versions(const std::optional<std::string>& a,
                                    const std::optional<std::string>& b) {
  if (!a || !b) return b.has_value() <=> a.has_value();
  // Greater first, and a longer list before its own prefix: the reverse of
  // the natural order of the number lists.
  return version_parts(*b) <=> version_parts(*a);
}

}  // namespace ai
