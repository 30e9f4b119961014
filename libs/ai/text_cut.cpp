/*
 * Cuts text by counting UTF-8 characters. first_chars moves a byte position forward one character
 * at a time, and cap_with_ellipsis adds "…" only when that position ends before the text does.
 */
#include "ai/text_cut.h"

#include "quor-core/text/utf8.h"

namespace ai {

std::string_view first_chars(std::string_view text, std::size_t max_chars) {
  std::size_t pos = 0;
  for (std::size_t count = 0; count < max_chars && pos < text.size(); ++count) {
    quor_core::utf8::next_char(text, pos);
  }
  return text.substr(0, pos);
}

std::string cap_with_ellipsis(std::string_view text, std::size_t max_chars) {
  std::string_view head = first_chars(text, max_chars);
  std::string out(head);
  if (head.size() < text.size()) out += "…";
  return out;
}

}  // namespace ai
