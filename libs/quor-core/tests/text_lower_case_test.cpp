#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quor-core/text/lower_case.h"

namespace quor_core {
namespace {

TEST(LowerCase, MapsEveryScriptFully) {
  struct Case {
    std::string text;
    std::string lower;
  };
  const std::vector<Case> cases = {
      {"Habit TRACKER", "habit tracker"},
      {"ÉCLAIR Über", "éclair über"},
      {"ΟΔΟΣ", "\u03bf\u03b4\u03bf\u03c2"},  // the last sigma takes its final form
      {"\u0130stanbul", "i\u0307stanbul"},   // one capital, two lower characters
      {"Ключ", "ключ"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(to_lower_case(c.text), c.lower) << c.text;
}

}  // namespace
}  // namespace quor_core
