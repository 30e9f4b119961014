#pragma once

// The "{…}" spans of a free-text answer, found in one pass over it. A span
// runs from a "{" to the "}" that a scan starting at that "{" takes as its
// match, braces inside JSON strings ("…" with backslash escapes) not
// counted. Strings are seen from each "{" on, not from the start of the
// text, so a stray quote in the prose before an object does not hide it.
#include <cstddef>
#include <string_view>
#include <vector>

namespace ai::structured {

struct BraceSpan {
  std::size_t open = 0;   // the "{"
  std::size_t close = 0;  // its matching "}"

  friend bool operator==(const BraceSpan&, const BraceSpan&) = default;
};

// Every span in order of its "{". Left out: a "{" without a match, and one
// in whose span more than `max_nesting` braces (its own counted) were open
// at once, which a reader bounded to that nesting could not read anyway.
// One pass over the text, holding the spans and at most `max_nesting` open
// levels for each of the (at most three) string states.
std::vector<BraceSpan> find_brace_spans(std::string_view text, std::size_t max_nesting);

}  // namespace ai::structured
