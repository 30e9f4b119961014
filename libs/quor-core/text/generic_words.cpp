/*
 * Folds the listed words once, when built, and keeps their nonempty forms in a set; contains folds
 * only the word it is asked about before looking it up.
 */
#include "quor-core/text/generic_words.h"

#include "quor-core/text/fold.h"

namespace quor_core {
namespace {

std::string fold_as_one_word(std::string_view word) {
  return fold_token(normalize_for_fold(word));
}

}  // namespace

GenericWords::GenericWords(std::span<const std::string> words) {
  for (const std::string& word : words) {
    std::string form = fold_as_one_word(word);
    if (!form.empty()) folded_.insert(std::move(form));
  }
}

bool GenericWords::contains(std::string_view word) const {
  // An empty set answers false without folding the word.
  return !folded_.empty() && folded_.contains(fold_as_one_word(word));
}

}  // namespace quor_core
