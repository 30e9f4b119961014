#pragma once

// Where the words of a keyword occur in an app's name or subtitle, so that
// the term view can mark them. Offsets are UTF-16 code units because the page
// indexes JavaScript strings with them.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quor_core {

enum class MatchField : std::uint8_t { Title, Subtitle };

// "title" (the app's name) or "subtitle".
std::string_view to_text(MatchField field);

struct MatchRange {
  MatchField field = MatchField::Title;
  std::uint32_t start = 0;  // UTF-16 offsets into the text, end exclusive
  std::uint32_t end = 0;

  friend bool operator==(const MatchRange&, const MatchRange&) = default;
};

// The ranges of `text` covered by any word of `phrase`, sorted and merged
// (touching ranges merge). The phrase need not occur as a whole: each of its
// words is marked wherever it occurs. An absent text has no ranges.
std::vector<MatchRange> highlight_matches(std::optional<std::string_view> text,
                                          std::string_view phrase, MatchField field);

}  // namespace quor_core
