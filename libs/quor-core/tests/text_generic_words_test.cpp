#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quor-core/text/fold.h"
#include "quor-core/text/generic_words.h"

namespace quor_core {
namespace {

TEST(GenericWords, NothingInstalledMeansNothingIsGeneric) {
  const GenericWords words;
  EXPECT_FALSE(words.contains("app"));
  EXPECT_FALSE(words.contains(""));
}

TEST(GenericWords, ComparesFoldedForms) {
  GenericWords words;
  words.install(std::vector<std::string>{"Apps", "the", "for Kids"});
  EXPECT_TRUE(words.contains("APP"));
  EXPECT_TRUE(words.contains("apps"));
  EXPECT_TRUE(words.contains("The"));
  EXPECT_TRUE(words.contains("For-Kids"));  // folded as one unit, space kept
  EXPECT_FALSE(words.contains("kids"));
  EXPECT_FALSE(words.contains("application"));
}

TEST(GenericWords, ReinstallingAndReplacing) {
  GenericWords words;
  const std::vector<std::string> list = {"free", "app"};
  words.install(list);
  words.install(list);
  EXPECT_TRUE(words.contains("Free"));

  words.install(std::vector<std::string>{"!!!", "  "});  // all fold to nothing
  EXPECT_FALSE(words.contains("free"));
  EXPECT_FALSE(words.contains("!!!"));

  words.install(list);
  EXPECT_TRUE(words.contains("apps"));
}

TEST(GenericWords, ProcessRegistryDecidesSignificantKeywordTokens) {
  set_generic_words(std::vector<std::string>{"Apps", "the"});
  const FoldedKeyword keyword = fold_keyword("The Best Apps");
  EXPECT_EQ(keyword.tokens, (std::vector<std::string>{"the", "best", "app"}));
  EXPECT_EQ(keyword.joined, "thebestapp");
  EXPECT_EQ(keyword.significant, std::vector<std::string>{"best"});
  EXPECT_TRUE(is_generic_word("APP"));

  set_generic_words({});
  EXPECT_FALSE(is_generic_word("app"));
  EXPECT_EQ(fold_keyword("The Best Apps").significant, keyword.tokens);
}

}  // namespace
}  // namespace quor_core
