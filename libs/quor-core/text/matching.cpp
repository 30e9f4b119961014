/*
 * Scores how well an app's name and subtitle fit a folded keyword, and tests whether a text holds
 * a phrase. Tokens holding an unspaced-script character are sought as substrings of a text's
 * joined folded form. Other tokens are sought as whole entries of its token list. KeywordMatcher
 * decides once per keyword whether it is unspaced. It offers the checks that match_app tries in
 * turn, from the strict phrase match down to the loose all-words match.
 */
#include "quor-core/text/matching.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "quor-core/text/utf8.h"

namespace quor_core {
namespace {

struct Range {
  char32_t first;
  char32_t last;
};

// Inclusive code point ranges, scanned one by one; ASCII never reaches them because
// has_unspaced_script skips bytes below 0x80.
constexpr Range kUnspacedScripts[] = {
    {0x0E00, 0x0EFF},    // Thai, Lao
    {0x1000, 0x109F},    // Myanmar
    {0x1100, 0x11FF},    // Hangul Jamo
    {0x1780, 0x17FF},    // Khmer
    {0x3040, 0x30FF},    // Hiragana, Katakana
    {0x3130, 0x318F},    // Hangul Compatibility Jamo
    {0x31F0, 0x31FF},    // Katakana Phonetic Extensions
    {0x3400, 0x4DBF},    // CJK Unified Ideographs Extension A
    {0x4E00, 0x9FFF},    // CJK Unified Ideographs
    {0xAC00, 0xD7AF},    // Hangul Syllables
    {0xF900, 0xFAFF},    // CJK Compatibility Ideographs
    {0xFF66, 0xFF9F},    // Halfwidth Katakana
    {0x20000, 0x2FA1F},  // CJK Extensions B and later, Compatibility Supplement
};

bool is_unspaced_char(char32_t c) {
  return std::any_of(std::begin(kUnspacedScripts), std::end(kUnspacedScripts),
                     [c](Range r) { return c >= r.first && c <= r.last; });
}

using Tokens = std::span<const std::string>;

// Tokens must be adjacent and in order: ["rain","sounds"] is in ["calm","rain","sounds"] but not
// in ["rain","calm","sounds"].
bool contains_run(Tokens haystack, Tokens run) {
  if (run.size() > haystack.size()) return false;
  for (std::size_t i = 0; i + run.size() <= haystack.size(); ++i) {
    if (std::equal(run.begin(), run.end(), haystack.begin() + i)) return true;
  }
  return false;
}

// Each wanted token is searched only after the previous match, so gaps are allowed but order is
// not; ["a","a"] needs two occurrences of "a".
bool contains_in_order(Tokens haystack, Tokens wanted) {
  auto next = haystack.begin();
  for (const std::string& token : wanted) {
    next = std::find(next, haystack.end(), token);
    if (next == haystack.end()) return false;
    ++next;
  }
  return true;
}

// Each token must begin at or after the end of the previous match, so matches never overlap.
bool contains_substrings_in_order(std::string_view joined, Tokens wanted) {
  std::size_t from = 0;
  for (const std::string& token : wanted) {
    const std::size_t at = joined.find(token, from);
    if (at == std::string_view::npos) return false;
    from = at + token.size();
  }
  return true;
}

// Whether the text holds the phrase given by its folded words: as a substring
// of the joined form for an unspaced phrase, else as adjacent tokens.
bool contains_phrase(const FoldedText& text, Tokens tokens, std::string_view joined,
                     bool unspaced) {
  // Without this, an empty joined phrase would be found in any text, since find of an empty string
  // succeeds.
  if (text.tokens.empty() || tokens.empty()) return false;
  if (unspaced) return text.joined.find(joined) != std::string::npos;
  return contains_run(text.tokens, tokens);
}

class KeywordMatcher {
 public:
  explicit KeywordMatcher(const FoldedKeyword& keyword)
      : keyword_(keyword), unspaced_(has_unspaced_script(keyword.joined)) {}

  bool phrase_in(const FoldedText& text) const {
    return contains_phrase(text, keyword_.tokens, keyword_.joined, unspaced_);
  }

  bool words_in_order_in(const FoldedText& text) const {
    if (unspaced_) return contains_substrings_in_order(text.joined, keyword_.tokens);
    return contains_in_order(text.tokens, keyword_.tokens);
  }

  bool all_words_in(const FoldedText& text) const {
    return all_tokens_occur_in(keyword_.tokens, text);
  }

  bool significant_word_in(const FoldedText& text) const {
    return std::ranges::any_of(keyword_.significant,
                               [&](const std::string& t) { return token_occurs_in(t, text); });
  }

 private:
  // A reference, so the matcher must not outlive its keyword; match_app keeps both on its own
  // stack.
  const FoldedKeyword& keyword_;
  bool unspaced_;
};

}  // namespace

bool has_unspaced_script(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    if (is_unspaced_char(utf8::next_char(text, pos))) return true;
  }
  return false;
}

bool token_occurs_in(std::string_view token, const FoldedText& text) {
  // An unspaced token is also found inside longer runs, as such text has no word boundaries to
  // align with.
  if (has_unspaced_script(token)) return text.joined.find(token) != std::string::npos;
  return std::find(text.tokens.begin(), text.tokens.end(), token) != text.tokens.end();
}

bool all_tokens_occur_in(std::span<const std::string> tokens, const FoldedText& text) {
  return std::ranges::all_of(
      tokens, [&](const std::string& token) { return token_occurs_in(token, text); });
}

float match_app(const FoldedKeyword& keyword, const AppSummary& app) {
  // A keyword without tokens scores 0 before anything is folded.
  if (keyword.tokens.empty()) return 0.0f;
  const KeywordMatcher matcher(keyword);
  const FoldedText name = fold_text(app.name);
  const FoldedText subtitle = fold_text(app.subtitle.value_or(""));
  if (matcher.phrase_in(name) || matcher.phrase_in(subtitle)) return 1.0f;
  // Words in order count only in the name, not the subtitle.
  if (matcher.words_in_order_in(name)) return 1.0f;
  // For 0.5, the words may be split between name and subtitle in any order, but some token of
  // keyword.significant must be in the name alone.
  if (matcher.all_words_in(concat_folded(name, subtitle)) && matcher.significant_word_in(name)) {
    return 0.5f;
  }
  return 0.0f;
}

bool text_contains_phrase(std::string_view text, std::string_view phrase) {
  const FoldedText folded_phrase = fold_text(phrase);
  // One unspaced character anywhere in the phrase switches the whole phrase to substring matching
  // of the joined text.
  return contains_phrase(fold_text(text), folded_phrase.tokens, folded_phrase.joined,
                         has_unspaced_script(folded_phrase.joined));
}

}  // namespace quor_core
