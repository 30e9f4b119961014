#pragma once

// Small UTF-8 helpers shared by folding, highlighting and lint. Texts come
// from outside (stores, files, the page) and may hold ill-formed bytes: the
// decoder reads each ill-formed sequence as U+FFFD instead of failing.
#include <unicode/utf8.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quor_core::utf8 {

// Decodes the character at `pos` and moves `pos` past it.
inline char32_t next_char(std::string_view text, std::size_t& pos) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  UChar32 c = 0;
  U8_NEXT_OR_FFFD(bytes, pos, text.size(), c);
  return static_cast<char32_t>(c);
}

inline void append_char(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
    return;
  }
  char buf[4];
  std::size_t n = 0;
  U8_APPEND_UNSAFE(buf, n, static_cast<UChar32>(c));
  out.append(buf, n);
}

// The number of characters (Unicode scalar values) of the text.
inline std::size_t count_chars(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    next_char(text, pos);
    ++count;
  }
  return count;
}

// True when the bytes are well-formed UTF-8.
bool is_valid(std::string_view bytes);

// Decodes `bytes` as UTF-8, replacing each maximal ill-formed subsequence
// with U+FFFD, the way web clients read a body.
std::string to_lossy(std::string_view bytes);
// The same for bytes the caller gives up: well-formed ones (the usual case)
// are moved through rather than copied, which matters for large outputs.
std::string to_lossy(std::string&& bytes);

// `text` without leading and trailing Unicode white space (the White_Space
// property). Stops at the first ill-formed byte from either end.
std::string_view trim_white_space(std::string_view text);

}  // namespace quor_core::utf8
