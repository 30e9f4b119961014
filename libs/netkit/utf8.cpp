/*
 * Checks, repairs and trims UTF-8 with ICU's U8_NEXT and U8_PREV macros, which step through the
 * bytes by int32_t offsets, hence length_of.
 */
#include "netkit/utf8.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace netkit {
namespace {

int32_t length_of(std::string_view s) {
  return static_cast<int32_t>(s.size());
}

}  // namespace

bool is_utf8(std::string_view bytes) {
  const int32_t length = length_of(bytes);
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(bytes.data(), i, length, c);
    if (c < 0) return false;
  }
  return true;
}

std::string utf8_lossy(std::string_view bytes) {
  if (is_utf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + 16);
  const int32_t length = length_of(bytes);
  for (int32_t i = 0; i < length;) {
    const int32_t start = i;
    UChar32 c;
    // ICU's U8_NEXT consumes exactly one maximal subpart of an ill-formed
    // sequence, so each gets one replacement character.
    U8_NEXT(bytes.data(), i, length, c);
    if (c < 0) {
      // The three UTF-8 bytes of U+FFFD.
      out += "\xEF\xBF\xBD";
    } else {
      // A well-formed character is copied as its original bytes.
      out.append(bytes.substr(start, i - start));
    }
  }
  return out;
}

std::string_view trim_unicode_whitespace(std::string_view text) {
  int32_t begin = 0;
  int32_t end = length_of(text);
  while (begin < end) {
    int32_t next = begin;
    UChar32 c;
    U8_NEXT(text.data(), next, end, c);
    // Trimming stops at the first character that is not white space or is ill-formed.
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    begin = next;
  }
  while (end > begin) {
    int32_t prev = end;
    UChar32 c;
    // U8_PREV never steps back before begin, so the front already trimmed is not read again; "  a
    // " gives "a".
    U8_PREV(text.data(), begin, prev, c);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    end = prev;
  }
  return text.substr(begin, end - begin);
}

}  // namespace netkit
