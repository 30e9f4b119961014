/*
 * Table-driven checks of match_app scoring, of text_contains_phrase's need for adjacent words in
 * order, and of the code point ranges that has_unspaced_script treats as written without spaces. A
 * failing row prints its inputs.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "quor-core/text/fold.h"
#include "quor-core/text/generic_words.h"
#include "quor-core/text/matching.h"

namespace quor_core {
namespace {

// Only name and subtitle affect matching, so the id is fixed and the subtitle stays absent unless
// given.
AppSummary app(std::string name, std::optional<std::string> subtitle = std::nullopt) {
  AppSummary summary;
  summary.id = "1";
  summary.name = std::move(name);
  summary.subtitle = std::move(subtitle);
  return summary;
}

struct MatchCase {
  std::string keyword;
  std::string name;
  std::optional<std::string> subtitle;
  std::vector<std::string> generic;
  float expected;
};

// The whole phrase in order in one field scores 1.0. With "photo" generic, "editor" is the only
// significant token, and it appears only in the subtitle, so the score is 0.0. With "editor"
// generic, "photo" remains and is found in the name, so the score is 0.5.
TEST(MatchApp, ScoresPhraseInOrderAndPartialMatches) {
  const std::vector<MatchCase> cases = {
      {"photo editor", "Photo Editor", {}, {}, 1.0f},
      {"photo editor", "Photo Collage Editor", {}, {}, 1.0f},  // in order, gap
      {"photo editor", "Collage", "Photo Editor", {}, 1.0f},   // subtitle phrase
      {"photo editor", "Editor for Photos", {}, {}, 0.5f},     // not in order
      {"photo editor", "Photo Lab", "Best Editor", {}, 0.5f},
      {"photo editor", "Photo Lab", "Best Editor", {"photo"}, 0.0f},  // editor not in name
      {"photo editor", "Photo Lab", "Best Editor", {"editor"}, 0.5f},
      {"free apps", "Apps Hub", "Free stuff", {"free", "app"}, 0.0f},  // only generic words
      {"photo editor", "Weather", "Forecast", {}, 0.0f},
      {"", "Photo Editor", {}, {}, 0.0f},
      {"!!!", "Photo Editor", {}, {}, 0.0f},
      {"photo", "", {}, {}, 0.0f},
      {"写真 加工", "写真加工アプリ", {}, {}, 1.0f},      // substring of the joined name
      {"写真 加工", "写真をかわいく加工", {}, {}, 1.0f},  // tokens in order as substrings
      {"写真 加工", "加工と写真", {}, {}, 0.5f},
      {"写真 加工", "カメラ", "写真加工", {}, 1.0f},
  };
  for (const MatchCase& c : cases) {
    EXPECT_EQ(match_app(fold_keyword(c.keyword, GenericWords(c.generic)), app(c.name, c.subtitle)),
              c.expected)
        << c.keyword << " / " << c.name;
  }
}

// Unlike match_app, a gap between the words fails here. "Photo Collage Editor" does not contain
// "photo editor", while "The Photo Editors" does because the plural folds away.
TEST(TextContainsPhrase, NeedsAdjacentWordsInOrder) {
  struct Case {
    std::string text;
    std::string phrase;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"The Photo Editors", "photo editor", true},
      {"Editor Photo", "photo editor", false},
      {"Photo Collage Editor", "photo editor", false},
      {"Photo Editor", "", false},
      {"", "photo", false},
      {"Best for iPhone!", "iPhone", true},
      {"Apple Watch faces", "apple watch", true},
      {"写真加工アプリ", "写真 加工", true},
      {"加工写真", "写真 加工", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text_contains_phrase(c.text, c.phrase), c.expected) << c.text << " / " << c.phrase;
  }
}

// Rows sit on each range edge: U+0DFF is false and U+0E00 true, U+2FA1F true and U+2FA20 false.
// Fullwidth Latin is false while halfwidth katakana is true.
TEST(HasUnspacedScript, RangesOfScriptsWithoutSpaces) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"", false},           {"photo", false},     {"Café Ωμέγα Йога", false},
      {"\u0DFF", false},     {"\u0E00", true},     {"ภาพ", true},
      {"ຮູບ", true},          {"ဓာတ်ပုံ", true},       {"ᄀ", true},
      {"ថត", true},          {"ひらがな", true},   {"ㄱ", true},
      {"ㇰ", true},          {"㐀", true},         {"写真", true},
      {"사진", true},        {"豈", true},         {"ｶﾒﾗ", true},
      {"Ｐ", false},         {"\U00020000", true}, {"\U0002FA1F", true},
      {"\U0002FA20", false}, {"photo 写真", true},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(has_unspaced_script(text), expected) << text;
}

}  // namespace
}  // namespace quor_core
