#include "quor-core/text/ascii.h"

#include <gtest/gtest.h>

namespace quor_core {
namespace {

TEST(AsciiTest, MapsOnlyAsciiLettersAndLeavesUtf8Alone) {
  EXPECT_EQ(ascii_lower("Az-\xC3\x89Z9"), "az-\xC3\x89z9");
  EXPECT_EQ(ascii_upper("az-\xC3\xA9z9"), "AZ-\xC3\xA9Z9");
  EXPECT_TRUE(equals_ignoring_ascii_case("Content-Type", "content-TYPE"));
  EXPECT_FALSE(equals_ignoring_ascii_case("wal", "wa"));
  EXPECT_FALSE(equals_ignoring_ascii_case("\xC3\x89", "\xC3\xA9"));
}

TEST(AsciiTest, DigitsNeedAtLeastOneAndNothingElse) {
  EXPECT_TRUE(is_ascii_digits("0123456789"));
  EXPECT_FALSE(is_ascii_digits(""));
  EXPECT_FALSE(is_ascii_digits("12a"));
  EXPECT_FALSE(is_ascii_digits("\xD9\xA1"));  // ARABIC-INDIC DIGIT ONE
}

}  // namespace
}  // namespace quor_core
