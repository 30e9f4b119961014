/*
 * Compares phrases by a normalized key rather than by their text. unique_phrases drops blank
 * phrases and any later phrase whose key was already seen, and phrases_without_scores returns the
 * requested phrases whose key no score carries.
 */
#include "popularity/phrases.h"

#include <unordered_set>

#include "quor-core/text/phrase.h"
#include "quor-core/text/utf8.h"

namespace popularity {

std::string phrase_key(std::string_view phrase) {
  return quor_core::normalize_phrase(phrase);
}

std::vector<std::string> unique_phrases(std::span<const std::string> phrases) {
  std::unordered_set<std::string> seen;
  std::vector<std::string> result;
  for (const std::string& phrase : phrases) {
    if (quor_core::utf8::trim_white_space(phrase).empty()) continue;
    // insert reports false for a key already seen, so the first spelling is kept as written.
    if (seen.insert(phrase_key(phrase)).second) result.push_back(phrase);
  }
  return result;
}

std::vector<std::string> phrases_without_scores(std::span<const std::string> requested,
                                                std::span<const PopularityScore> scores) {
  std::unordered_set<std::string> answered;
  for (const PopularityScore& score : scores) answered.insert(phrase_key(score.phrase));
  std::vector<std::string> result;
  for (const std::string& phrase : requested) {
    // Requested repeats are not merged here: two unanswered spellings of one key both come back.
    if (!answered.contains(phrase_key(phrase))) result.push_back(phrase);
  }
  return result;
}

}  // namespace popularity
