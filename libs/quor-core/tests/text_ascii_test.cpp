/*
 * Checks the ASCII text helpers: case mapping and case-blind equality that touch only A–Z and a–z,
 * digit and letter tests, a strict unsigned parser and whitespace trimming. Bytes of UTF-8
 * sequences pass through unchanged and never count as letters, digits, hex digits or spaces.
 */
#include "quor-core/text/ascii.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace quor_core {
namespace {

TEST(AsciiTest, MapsOnlyAsciiLettersAndLeavesUtf8Alone) {
  EXPECT_EQ(ascii_lower("Az-\xC3\x89Z9"), "az-\xC3\x89z9");
  EXPECT_EQ(ascii_upper("az-\xC3\xA9z9"), "AZ-\xC3\xA9Z9");
  EXPECT_TRUE(equals_ignoring_ascii_case("Content-Type", "content-TYPE"));
  EXPECT_FALSE(equals_ignoring_ascii_case("wal", "wa"));
  // É and é differ only in a UTF-8 byte, which is never folded.
  EXPECT_FALSE(equals_ignoring_ascii_case("\xC3\x89", "\xC3\xA9"));
}

TEST(AsciiTest, EqualityFoldsOnlyAsciiLettersWhateverTheLength) {
  struct Case {
    std::string a;
    std::string b;
    bool equal;
  };
  // The pairs have equal lengths, so that only byte comparison is tested. The 17- and 32-byte
  // cases place the only difference at the first byte, the last byte or the middle.
  const std::vector<Case> cases = {
      {"EN-US", "en-us", true},
      {"", "", true},
      {"Ä", "ä", false},  // case outside ASCII counts
      {"@", "`", false},  // neighbours of the letter ranges stay apart
      {"[", "{", false},
      {"Abcdefghijklmnopq", "abcdefghijklmnopq", true},   // 17 bytes, first differs in case
      {"abcdefghijklmnopq", "abcdefghijklmnopr", false},  // only the last byte differs
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", "abcdefghijklmnopqrstuvwxyz012345", true},
      {"abcdefghijklmnop-bcdefghijklmnop", "abcdefghijklmnop_bcdefghijklmnop", false},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(c.a.size(), c.b.size()) << c.a;
    EXPECT_EQ(equals_ignoring_ascii_case(c.a, c.b), c.equal) << c.a << " / " << c.b;
  }
}

TEST(AsciiTest, DigitsNeedAtLeastOneAndNothingElse) {
  EXPECT_TRUE(is_ascii_digits("0123456789"));
  EXPECT_FALSE(is_ascii_digits(""));
  EXPECT_FALSE(is_ascii_digits("12a"));
  EXPECT_FALSE(is_ascii_digits("\xD9\xA1"));  // ARABIC-INDIC DIGIT ONE
}

TEST(AsciiTest, PlainUnsignedNumbersTakeOnePlusAndFit64Bits) {
  const struct {
    std::string_view text;
    std::optional<std::uint64_t> value;
  } kCases[] = {
      {"0", 0},
      {"+30", 30},
      {"007", 7},
      {"18446744073709551615", 18446744073709551615u},
      {"18446744073709551616", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"++1", std::nullopt},
      {"-1", std::nullopt},
      {" 1", std::nullopt},
      {"1.5", std::nullopt},
      {"1,000", std::nullopt},
  };
  for (const auto& c : kCases) EXPECT_EQ(parse_plain_unsigned(c.text), c.value) << c.text;
}

TEST(AsciiTest, LettersAlnumHexDigitsAndSpaceAreAsciiOnly) {
  for (const char c : std::string_view("azAZ")) EXPECT_TRUE(is_ascii_letter(c)) << c;
  for (const char c : std::string_view("@[`{09_\xC3")) EXPECT_FALSE(is_ascii_letter(c)) << c;
  for (const char c : std::string_view("09azAZ")) EXPECT_TRUE(is_ascii_alnum(c)) << c;
  for (const char c : std::string_view("/:@[`{_-\xC3")) EXPECT_FALSE(is_ascii_alnum(c)) << c;
  for (const char c : std::string_view("09afAF")) EXPECT_TRUE(is_ascii_hex_digit(c)) << c;
  for (const char c : std::string_view("gG/:@`")) EXPECT_FALSE(is_ascii_hex_digit(c)) << c;
  // Space, tab, newline, vertical tab, form feed and carriage return are trimmed from both ends.
  EXPECT_EQ(trim_ascii_space(" \t\n\v\f\rzh-TW \r\n"), "zh-TW");
  EXPECT_EQ(trim_ascii_space(" \t "), "");
  EXPECT_EQ(trim_ascii_space("\xC2\xA0us\xC2\xA0"), "\xC2\xA0us\xC2\xA0");  // no-break space stays
}

}  // namespace
}  // namespace quor_core
