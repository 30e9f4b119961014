/*
 * Turns a project name into a slug that is safe in a file name. Each UTF-8 character that ICU
 * counts as a letter or digit is kept, with ASCII capitals lowered, and every other character
 * becomes "-". The dashes are then trimmed from both ends and the result is cut to 40 characters.
 * export_stem appends "-" and the day to that slug.
 */
#include "export-files/slug.h"

#include <unicode/uchar.h>

#include <algorithm>

#include "quor-core/text/ascii.h"
#include "quor-core/text/utf8.h"

namespace export_files {
namespace {

constexpr std::size_t kMaxSlugChars = 40;

bool is_letter_or_digit(char32_t c) {
  const auto code = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(code, UCHAR_ALPHABETIC)) return true;
  switch (u_charType(code)) {
    case U_DECIMAL_DIGIT_NUMBER:
    case U_LETTER_NUMBER:
    case U_OTHER_NUMBER:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string export_slug(std::string_view name) {
  std::string mapped;
  for (std::size_t pos = 0; pos < name.size();) {
    const char32_t c = quor_core::utf8::next_char(name, pos);
    if (!is_letter_or_digit(c)) {
      mapped += '-';
    } else if (c < 0x80) {
      mapped += quor_core::to_ascii_lower(static_cast<char>(c));
    } else {
      quor_core::utf8::append_char(mapped, c);
    }
  }
  std::string_view trimmed = mapped;
  trimmed.remove_prefix(std::min(trimmed.find_first_not_of('-'), trimmed.size()));
  // On an empty view npos + 1 wraps to 0, so nothing more is removed.
  trimmed.remove_suffix(trimmed.size() - (trimmed.find_last_not_of('-') + 1));
  std::string slug;
  std::size_t chars = 0;
  // The count is in characters, not bytes, and it is taken after the trim, so the 40th character
  // can itself be a "-".
  for (std::size_t pos = 0; pos < trimmed.size() && chars < kMaxSlugChars; ++chars) {
    quor_core::utf8::append_char(slug, quor_core::utf8::next_char(trimmed, pos));
  }
  return slug;
}

std::string export_stem(std::string_view name, std::string_view day) {
  std::string stem = export_slug(name);
  stem += '-';
  stem += day;
  return stem;
}

}  // namespace export_files
