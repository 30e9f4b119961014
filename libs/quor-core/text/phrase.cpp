/*
 * Collapses white space runs into single spaces in one pass, then lower-cases the result.
 */
#include "quor-core/text/phrase.h"

#include <unicode/uchar.h>

#include "quor-core/text/lower_case.h"
#include "quor-core/text/utf8.h"

namespace quor_core {

std::string normalize_phrase(std::string_view text) {
  std::string collapsed;
  collapsed.reserve(text.size());
  bool pending_space = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = utf8::next_char(text, pos);
    if (u_isUWhiteSpace(static_cast<UChar32>(c))) {
      // A space is owed only after some kept character, so leading white space vanishes, and a
      // space still pending at the end is never written.
      pending_space = !collapsed.empty();
      continue;
    }
    if (pending_space) collapsed.push_back(' ');
    pending_space = false;
    utf8::append_char(collapsed, c);
  }
  return to_lower_case(collapsed);
}

}  // namespace quor_core
