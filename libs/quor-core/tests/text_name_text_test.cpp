#include "quor-core/text/name_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quor_core {
namespace {

using namespace std::string_literals;

TEST(NameText, ControlsAreTheC0DelAndTheBidirectionalOverrides) {
  struct Case {
    std::string text;
    NameFault fault;
    std::string without;
    // Of the text as a phrase, where white space collapses into spaces.
    NameFault phrase = fault;
  };
  const std::vector<Case> cases = {
      {"Sleep Sounds", NameFault::None, "Sleep Sounds"},
      {"Caf\u00e9 \u00fcber \u65e5\u672c", NameFault::None, "Caf\u00e9 \u00fcber \u65e5\u672c"},
      {"\0"s, NameFault::Controls, ""},
      {"a\0b"s, NameFault::Controls, "ab"},
      {"a\tb\nc\rd", NameFault::Controls, "a b c d", NameFault::None},
      {"a\x1f"
       "b\x7f"
       "c",
       NameFault::Controls, "abc"},
      {"evil\u202Etxt.exe", NameFault::Controls, "eviltxt.exe"},
      {"\u202A\u202B\u202C\u202D\u2066\u2067\u2068\u2069x", NameFault::Controls, "x"},
      // Neighbours of the overrides are ordinary text: a narrow no-break
      // space, the word joiner and the left-to-right mark.
      {"a\u202Fb\u2060c\u200Ed", NameFault::None, "a\u202Fb\u2060c\u200Ed"},
      // An ill-formed byte is not a control, and stays as it was.
      {"a\xff\0b"s, NameFault::Controls,
       "a\xff"
       "b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(name_fault(c.text), c.fault) << c.without;
    EXPECT_EQ(phrase_fault(c.text), c.phrase) << c.without;
    EXPECT_EQ(without_name_controls(c.text), c.without);
  }
}

TEST(NameText, TheLimitCountsCharactersOfWhatIsStored) {
  std::string at_limit;
  for (std::size_t i = 0; i < kMaxNameChars; ++i) at_limit += "\u00e9";
  EXPECT_EQ(name_fault(at_limit), NameFault::None);
  EXPECT_EQ(name_fault(at_limit + "x"), NameFault::TooLong);
  EXPECT_EQ(name_fault(""), NameFault::None);
  // A phrase is stored in its normal form: runs of spaces count once, and
  // a capital I with a dot lower-cases to two characters.
  const std::string spaced = "a" + std::string(300, ' ') + "b";
  EXPECT_EQ(name_fault(spaced), NameFault::TooLong);
  EXPECT_EQ(phrase_fault(spaced), NameFault::None);
  std::string dotted;
  for (std::size_t i = 0; i < kMaxNameChars; ++i) dotted += "\u0130";
  EXPECT_EQ(name_fault(dotted), NameFault::None);
  EXPECT_EQ(phrase_fault(dotted), NameFault::TooLong);
}

}  // namespace
}  // namespace quor_core
