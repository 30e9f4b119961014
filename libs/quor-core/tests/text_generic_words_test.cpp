/*
 * Checks that GenericWords compares words by their folded form, holds nothing that folds to empty,
 * and that only the set handed to fold_keyword decides which tokens are significant.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quor-core/text/fold.h"
#include "quor-core/text/generic_words.h"

namespace quor_core {
namespace {

TEST(GenericWords, AnEmptySetHoldsNoWord) {
  const GenericWords words;
  EXPECT_FALSE(words.contains("app"));
  EXPECT_FALSE(words.contains(""));
}

TEST(GenericWords, ComparesFoldedForms) {
  const GenericWords words(std::vector<std::string>{"Apps", "the", "for Kids"});
  EXPECT_TRUE(words.contains("APP"));
  EXPECT_TRUE(words.contains("apps"));
  EXPECT_TRUE(words.contains("The"));
  EXPECT_TRUE(words.contains("For-Kids"));  // folded as one unit, space kept
  // Only the whole phrase was added, so one of its words alone is not a match.
  EXPECT_FALSE(words.contains("kids"));
  EXPECT_FALSE(words.contains("application"));
}

TEST(GenericWords, WordsThatFoldToNothingAreNone) {
  const GenericWords words(std::vector<std::string>{"!!!", "  "});
  EXPECT_FALSE(words.contains("!!!"));
  EXPECT_FALSE(words.contains(""));
  EXPECT_FALSE(words.contains("free"));
}

TEST(GenericWords, TheSetPassedDecidesSignificantKeywordTokens) {
  const GenericWords words(std::vector<std::string>{"Apps", "the"});
  const FoldedKeyword keyword = fold_keyword("The Best Apps", words);
  EXPECT_EQ(keyword.tokens, (std::vector<std::string>{"the", "best", "app"}));
  EXPECT_EQ(keyword.joined, "thebestapp");
  // The generic test runs on folded tokens, so "app" matches the stored "Apps" and only "best" is
  // left.
  EXPECT_EQ(keyword.significant, std::vector<std::string>{"best"});

  // With an empty set no token is generic, so every token is significant.
  EXPECT_EQ(fold_keyword("The Best Apps", GenericWords()).significant, keyword.tokens);
}

}  // namespace
}  // namespace quor_core
