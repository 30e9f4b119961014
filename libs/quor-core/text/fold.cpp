/*
 * normalize_for_fold runs a CharFolder over every character and tidies the spaces. for_each_word
 * splits on those spaces, fold_token strips simple English plurals, and fold_text gathers the
 * tokens together with their concatenation. fold_keyword then keeps the tokens that are not
 * generic.
 */
#include "quor-core/text/fold.h"

#include <algorithm>
#include <array>

#include "quor-core/text/char_fold.h"
#include "quor-core/text/generic_words.h"
#include "quor-core/text/utf8.h"

namespace quor_core {
namespace {

// Words that end like plurals but are not.
constexpr std::array<std::string_view, 13> kNotPlurals = {
    "news",   "plus",   "this",   "lens",    "chess",   "atlas",  "maths",
    "series", "always", "canvas", "species", "perhaps", "physics"};

// For these endings the "es" belongs to the plural, so two letters go: "classes" becomes "class"
// and "boxes" becomes "box".
constexpr std::array<std::string_view, 5> kTwoLetterPluralEndings = {"sses", "shes", "ches", "xes",
                                                                     "zes"};

bool is_plain_word(std::string_view word) {
  return std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// The folded characters hold no white space but the single ASCII spaces that
// the fold puts in place of every separator, so splitting needs no Unicode
// lookups.
template <typename F>
void for_each_word(std::string_view normalized, F&& visit) {
  std::size_t start = 0;
  while (start < normalized.size()) {
    std::size_t end = normalized.find(' ', start);
    if (end == std::string_view::npos) end = normalized.size();
    if (end > start) visit(normalized.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace

std::string normalize_for_fold(std::string_view text) {
  std::string folded;
  folded.reserve(text.size());
  CharFolder folder;
  for (std::size_t pos = 0; pos < text.size();) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    // ASCII bytes skip the UTF-8 decoder and advance by hand; next_char advances pos itself for
    // every other character.
    const char32_t c = byte < 0x80 ? byte : utf8::next_char(text, pos);
    if (byte < 0x80) ++pos;
    folder.fold(c, folded);
  }
  // Collapse runs of spaces in place; drop leading and trailing ones.
  std::size_t kept = 0;
  for (char c : folded) {
    // A space is kept only after a non-space, so "  a  b " becomes "a b " here, and the trailing
    // space is removed below.
    if (c == ' ' && (kept == 0 || folded[kept - 1] == ' ')) continue;
    folded[kept++] = c;
  }
  if (kept > 0 && folded[kept - 1] == ' ') --kept;
  folded.resize(kept);
  return folded;
}

std::string fold_token(std::string_view word) {
  // Plain a-z words have one byte per letter, so the length is the letter count.
  if (!is_plain_word(word) || word.size() < 4) return std::string(word);
  if (std::find(kNotPlurals.begin(), kNotPlurals.end(), word) != kNotPlurals.end()) {
    return std::string(word);
  }
  // Below five letters "ies" is not replaced: "ties" falls through to the last rule and gives
  // "tie", while "stories" gives "story".
  if (word.size() >= 5 && word.ends_with("ies")) {
    return std::string(word.substr(0, word.size() - 3)) + "y";
  }
  for (std::string_view ending : kTwoLetterPluralEndings) {
    if (word.ends_with(ending)) return std::string(word.substr(0, word.size() - 2));
  }
  // Endings like those of "glass", "bonus" and "basis" are singular and kept whole.
  if (word.ends_with("ss") || word.ends_with("us") || word.ends_with("is")) {
    return std::string(word);
  }
  if (word.ends_with('s')) return std::string(word.substr(0, word.size() - 1));
  return std::string(word);
}

FoldedText fold_text(std::string_view text) {
  FoldedText folded;
  for_each_word(normalize_for_fold(text), [&](std::string_view word) {
    folded.tokens.push_back(fold_token(word));
    folded.joined.append(folded.tokens.back());
  });
  return folded;
}

FoldedKeyword fold_keyword(std::string_view phrase, const GenericWords& generic) {
  FoldedText folded = fold_text(phrase);
  // significant starts empty and receives the non-generic tokens in order, repeats included.
  FoldedKeyword keyword{std::move(folded.tokens), std::move(folded.joined), {}};
  for (const std::string& token : keyword.tokens) {
    if (!generic.contains(token)) keyword.significant.push_back(token);
  }
  return keyword;
}

FoldedText concat_folded(const FoldedText& first, const FoldedText& second) {
  FoldedText both = first;
  both.tokens.insert(both.tokens.end(), second.tokens.begin(), second.tokens.end());
  // The joined strings meet without a separator, just as joined does within one fold.
  both.joined += second.joined;
  return both;
}

}  // namespace quor_core
