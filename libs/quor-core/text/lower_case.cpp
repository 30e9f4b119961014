#include "quor-core/text/lower_case.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>

#include "quor-core/text/ascii.h"

namespace quor_core {

std::string to_lower_case(std::string_view text) {
  // ASCII, by far the most common text, needs no trip through ICU.
  if (std::ranges::all_of(text, [](char c) { return (c & 0x80) == 0; })) return ascii_lower(text);
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
  std::string out;
  unicode.toLower(icu::Locale::getRoot()).toUTF8String(out);
  return out;
}

}  // namespace quor_core
