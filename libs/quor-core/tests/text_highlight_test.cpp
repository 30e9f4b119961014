#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "quor-core/text/highlight.h"

namespace quor_core {
namespace {

struct HighlightCase {
  std::optional<std::string> text;
  std::string phrase;
  std::vector<MatchRange> expected;
};

TEST(HighlightMatches, MarksEveryPhraseWordInUtf16Units) {
  constexpr MatchField kTitle = MatchField::Title;
  const std::vector<HighlightCase> cases = {
      {"Café Photos", "cafe", {{kTitle, 0, 4}}},
      {"🙂 Cafe", "cafe", {{kTitle, 3, 7}}},  // the emoji is two units
      // Each word is its own range; the space between two words is not covered.
      {"Photo Editor Pro: Edit Photos",
       "photo editor",
       {{kTitle, 0, 5}, {kTitle, 6, 12}, {kTitle, 23, 29}}},
      {"Don't stop", "dont", {{kTitle, 0, 5}}},     // apostrophe inside the word
      {"あああ", "ああ", {{kTitle, 0, 3}}},         // overlapping finds merge
      {"写真加工", "写真 加工", {{kTitle, 0, 4}}},  // touching finds merge
      {"𠀀写真", "写真", {{kTitle, 2, 4}}},
      {"ﬁt ﬁt", "fit", {{kTitle, 0, 2}, {kTitle, 3, 5}}},
      {"Weather", "photo", {}},
      {"Photo", "", {}},
      {std::nullopt, "photo", {}},
  };
  for (const HighlightCase& c : cases) {
    EXPECT_EQ(highlight_matches(c.text, c.phrase, kTitle), c.expected) << c.text.value_or("<none>");
  }
}

TEST(HighlightMatches, CarriesTheField) {
  const auto ranges =
      highlight_matches(std::string_view("Best Editor"), "editor", MatchField::Subtitle);
  EXPECT_EQ(ranges, (std::vector<MatchRange>{{MatchField::Subtitle, 5, 11}}));
  EXPECT_EQ(to_text(MatchField::Title), "title");
  EXPECT_EQ(to_text(MatchField::Subtitle), "subtitle");
}

}  // namespace
}  // namespace quor_core
