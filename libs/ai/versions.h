#pragma once

// Version numbers as agent programs print them with --version, and the
// order of copies by version: newest first, unknown last.
#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace ai {

// The first "N.N.N" in `text`, with a "-" or "+" suffix of letters, digits,
// "." and "-" when one follows: "2.0.31 (Claude Code)" gives "2.0.31",
// "1.2.3-beta.1+build.5" gives "1.2.3-beta.1".
std::optional<std::string> find_version(std::string_view text);

// The sort order of two copies' versions: less when `a` comes first. The
// greater version comes first, compared by its dot-separated numbers before
// any "-" or "+" (so 1.2.3-beta equals 1.2.3); an absent version comes
// after every present one.
std::weak_ordering compare_versions(const std::optional<std::string>& a,
                                    const std::optional<std::string>& b);

}  // namespace ai
