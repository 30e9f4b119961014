/*
 * Validates, repairs and trims UTF-8 with ICU's byte macros, which take int32_t lengths through
 * length_of. U8_NEXT yields a negative code point for an ill-formed sequence, which each function
 * checks.
 */
#include "quor-core/text/utf8.h"

#include <unicode/uchar.h>

#include <utility>

namespace quor_core::utf8 {
namespace {

std::int32_t length_of(std::string_view s) {
  return static_cast<std::int32_t>(s.size());
}

}  // namespace

bool is_valid(std::string_view bytes) {
  const std::int32_t length = length_of(bytes);
  for (std::int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(bytes.data(), i, length, c);
    if (c < 0) return false;
  }
  return true;
}

std::string to_lossy(std::string_view bytes) {
  // Well-formed input, the usual case, is copied whole, with no per-character rebuild.
  if (is_valid(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + 16);
  const std::int32_t length = length_of(bytes);
  for (std::int32_t i = 0; i < length;) {
    const std::int32_t start = i;
    UChar32 c;
    // ICU's U8_NEXT consumes exactly one maximal subpart of an ill-formed
    // sequence, so each gets one replacement character.
    U8_NEXT(bytes.data(), i, length, c);
    if (c < 0) {
      out += "\xEF\xBF\xBD";
    } else {
      out.append(bytes.substr(start, i - start));
    }
  }
  return out;
}

std::string to_lossy(std::string&& bytes) {
  if (is_valid(bytes)) return std::move(bytes);
  return to_lossy(std::string_view(bytes));
}

std::string_view trim_white_space(std::string_view text) {
  std::int32_t begin = 0;
  std::int32_t end = length_of(text);
  while (begin < end) {
    std::int32_t next = begin;
    UChar32 c;
    U8_NEXT(text.data(), next, end, c);
    // An ill-formed sequence stops trimming, so white space beyond it stays.
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    begin = next;
  }
  while (end > begin) {
    std::int32_t prev = end;
    UChar32 c;
    // U8_PREV steps back one character but never below begin, so the two scans never cross.
    U8_PREV(text.data(), begin, prev, c);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    end = prev;
  }
  return text.substr(begin, end - begin);
}

}  // namespace quor_core::utf8
