#pragma once

// The per-character fold: what each source character of a text becomes once
// case, accents, compatibility forms and punctuation are folded away.
// Everything that compares keywords with texts is built on it, and
// highlighting uses the byte ranges to map folded characters back to the
// source.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quor_core {

// One source character and the text it folds to.
struct CharFold {
  std::string piece;      // possibly empty, possibly several characters
  std::size_t start = 0;  // byte offsets of the character in the source
  std::size_t end = 0;    // (UTF-8, end exclusive)

  friend bool operator==(const CharFold&, const CharFold&) = default;
};

// The character fold of a text: one record per source character, in order.
std::vector<CharFold> decompose_text(std::string_view text);

// Folds the characters of one text in order. The result for a character
// depends on the letter or digit before it (combining accents drop after
// Latin and Greek letters but stay after Cyrillic ones), so one folder serves
// exactly one text.
class CharFolder {
 public:
  // Appends the piece of `c` to `out`. ASCII, the bulk of most store texts,
  // is folded inline without Unicode lookups.
  void fold(char32_t c, std::string& out) {
    if (c >= 0x80) {
      fold_other(c, out);
    } else if ((c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9')) {
      out.push_back(static_cast<char>(c));
      previous_base_ = c;
    } else if (c >= U'A' && c <= U'Z') {
      previous_base_ = c + (U'a' - U'A');
      out.push_back(static_cast<char>(previous_base_));
    } else if (c != U'\'') {  // apostrophes fold to nothing
      out.push_back(' ');
      previous_base_ = kNoBase;
    }
  }

 private:
  struct Kept;

  void fold_other(char32_t c, std::string& out);
  void filter(char32_t c, Kept& kept);

  static constexpr char32_t kNoBase = 0xFFFFFFFF;
  char32_t previous_base_ = kNoBase;
};

}  // namespace quor_core
