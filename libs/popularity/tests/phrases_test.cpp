/*
 * Checks the phrase helpers shared by providers. phrase_key folds white space and case,
 * unique_phrases dedupes by that key, and phrases_without_scores lists requests whose key got no
 * answer.
 */
#include "popularity/phrases.h"

#include <gtest/gtest.h>

namespace popularity {
namespace {

using Phrases = std::vector<std::string>;

TEST(PhraseKey, CollapsesWhiteSpaceAndLowerCases) {
  EXPECT_EQ(phrase_key("  Photo   Editor\t"), "photo editor");
  // Lower-casing covers non-ASCII letters as well as ASCII ones.
  EXPECT_EQ(phrase_key("ÉCOLE"), "école");
  EXPECT_EQ(phrase_key("   "), "");
}

TEST(UniquePhrases, KeepsTheFirstOfEachKeyAsWrittenAndDropsBlanks) {
  const Phrases phrases = {" Photo Editor", "photo  editor", " ", "", "PHOTO EDITOR ", "collage"};
  // The first spelling of each key is kept exactly as written, leading space included, and blank
  // entries are dropped.
  EXPECT_EQ(unique_phrases(phrases), (Phrases{" Photo Editor", "collage"}));
}

TEST(PhrasesWithoutScores, ListsTheRequestedPhrasesNoScoreAnswers) {
  const Phrases requested = {"a b", "c", "A  B"};
  PopularityScore answered;
  answered.phrase = "a b";
  // Matching is by key, so "A  B" counts as answered by "a b". With no answers, the request list
  // comes back whole, duplicates included.
  EXPECT_EQ(phrases_without_scores(requested, std::vector{answered}), (Phrases{"c"}));
  EXPECT_EQ(phrases_without_scores(requested, {}), requested);
}

}  // namespace
}  // namespace popularity
