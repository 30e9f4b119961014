/*
 * Checks that normalize_phrase trims Unicode white space, collapses inner runs to one space and
 * lower-cases fully, including the final sigma.
 */
#include "quor-core/text/phrase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quor_core {
namespace {

TEST(NormalizePhrase, CollapsesTrimsAndLowerCases) {
  struct Case {
    std::string in;
    std::string out;
  };
  const std::vector<Case> cases = {
      {" Rain   SOUNDS ", "rain sounds"},
      {"\t\u00a0Photo\u3000 Editor\n", "photo editor"},  // NBSP and ideographic space
      {"   ", ""},
      {"", ""},
      {"\u00dcBER Stra\u00dfe", "\u00fcber stra\u00dfe"},
      {"\u039f\u0394\u039f\u03a3", "\u03bf\u03b4\u03bf\u03c2"},  // final sigma
      {"a\xff"
       "B",
       "a\ufffd"
       "b"},
  };
  // An ill-formed byte becomes U+FFFD rather than being dropped, and the letters around it are
  // still lower-cased.
  for (const auto& c : cases) EXPECT_EQ(normalize_phrase(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace quor_core
