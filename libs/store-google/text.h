#pragma once

// The two text readers of Play pages: descriptions come as HTML fragments,
// counts as texts with separators and a plus sign ("1,000,000+").
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace store_google {

// Plain text of an HTML fragment: line-break tags and "</p>" become line
// feeds, other markup is dropped, character references are decoded (after
// the markup is gone, so an escaped tag stays as literal text), and the
// result is trimmed. Unknown or malformed references are kept as written.
std::string html_to_text(std::string_view html);

// The ASCII digits of `text` read as one decimal number; nothing when there
// is no digit or the number does not fit 64 bits.
std::optional<std::uint64_t> parse_count_text(std::string_view text);

}  // namespace store_google
