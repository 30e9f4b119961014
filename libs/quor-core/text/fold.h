#pragma once

// Folding: the one way keywords and texts are made comparable. Case,
// accents, compatibility forms, punctuation, apostrophes and simple English
// plurals do not matter once folded.
#include <string>
#include <string_view>
#include <vector>

#include "quor-core/text/generic_words.h"

namespace quor_core {

struct FoldedText {
  std::vector<std::string> tokens;  // folded words in order, each non-empty
  std::string joined;               // the tokens without separator, for
                                    // scripts written without spaces

  friend bool operator==(const FoldedText&, const FoldedText&) = default;
};

struct FoldedKeyword {
  std::vector<std::string> tokens;
  std::string joined;
  std::vector<std::string> significant;  // the tokens that are not generic words

  friend bool operator==(const FoldedKeyword&, const FoldedKeyword&) = default;
};

// Lower-case, accent-free, compatibility-decomposed letters and digits, with
// words separated by single spaces.
std::string normalize_for_fold(std::string_view text);

// The singular of one normalised word ("apps" → "app", "stories" → "story").
// Only plain a-z words of four or more letters are touched, and the result
// folds to itself.
std::string fold_token(std::string_view word);

FoldedText fold_text(std::string_view text);

// Folds a keyword phrase and marks which of its words count: those that
// are not `generic`.
FoldedKeyword fold_keyword(std::string_view phrase, const GenericWords& generic);

// Folding two texts joined by one space gives the folds of the two texts one
// after the other; this builds that result without folding them again.
FoldedText concat_folded(const FoldedText& first, const FoldedText& second);

}  // namespace quor_core
