#include "quor-core/text/name_text.h"

#include "quor-core/text/phrase.h"
#include "quor-core/text/utf8.h"

namespace quor_core {
namespace {

bool is_name_control(char32_t c) {
  return c < 0x20 || c == 0x7F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// The C0 controls that are white space: TAB, LF, VT, FF and CR.
bool is_control_space(char32_t c) {
  return c >= U'\t' && c <= U'\r';
}

bool has_name_controls(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    if (is_name_control(utf8::next_char(text, pos))) return true;
  }
  return false;
}

}  // namespace

NameFault name_fault(std::string_view name) {
  if (has_name_controls(name)) return NameFault::Controls;
  if (utf8::count_chars(name) > kMaxNameChars) return NameFault::TooLong;
  return NameFault::None;
}

NameFault phrase_fault(std::string_view trimmed) {
  // Checked in its normal form, where a tab or line break is already the
  // one space a phrase keeps between its words.
  return name_fault(normalize_phrase(trimmed));
}

std::string without_name_controls(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    const char32_t c = utf8::next_char(text, pos);
    if (!is_name_control(c)) {
      kept.append(text.substr(start, pos - start));
    } else if (is_control_space(c)) {
      kept.push_back(' ');
    }
  }
  return kept;
}

}  // namespace quor_core
