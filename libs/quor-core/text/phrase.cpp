#include "quor-core/text/phrase.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "quor-core/text/utf8.h"

namespace quor_core {

std::string normalize_phrase(std::string_view text) {
  std::string collapsed;
  collapsed.reserve(text.size());
  bool pending_space = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = utf8::next_char(text, pos);
    if (u_isUWhiteSpace(static_cast<UChar32>(c))) {
      pending_space = !collapsed.empty();
      continue;
    }
    if (pending_space) collapsed.push_back(' ');
    pending_space = false;
    utf8::append_char(collapsed, c);
  }
  std::string lowered;
  icu::UnicodeString::fromUTF8(collapsed).toLower(icu::Locale::getRoot()).toUTF8String(lowered);
  return lowered;
}

}  // namespace quor_core
