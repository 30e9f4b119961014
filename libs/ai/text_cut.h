#pragma once

// Length caps on texts that reach people and prompts. Lengths count
// characters (Unicode scalar values), never bytes, so a cut never splits a
// character.
#include <cstddef>
#include <string>
#include <string_view>

namespace ai {

// The first `max_chars` characters of the text (all of it when shorter).
std::string_view first_chars(std::string_view text, std::size_t max_chars);

// The text when it has at most `max_chars` characters; otherwise its first
// `max_chars` characters followed by "…".
std::string cap_with_ellipsis(std::string_view text, std::size_t max_chars);

}  // namespace ai
