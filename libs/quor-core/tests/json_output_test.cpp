/*
 * Fixes the exact text the JSON writer gives for numbers and strings. f64_text and f32_text write
 * the shortest digits at the value's own width, so 4.7f prints as 4.7. widen_f32 and
 * round_to_tenth turn a float into a tenth, with halves rounded away from zero. append_string
 * quotes a string and escapes only the quote, the backslash and bytes below 0x20. It replaces a
 * byte that is not valid UTF-8 with the encoding of U+FFFD.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "quor-core/json/number_text.h"
#include "quor-core/json/writer.h"

namespace quor_core::json {
namespace {

// Plain form holds up to 1e15 for doubles and 1e12 for floats, and whole numbers keep a trailing
// .0. From 1e16 and 1e13 the exponent form takes over with no fraction. Small values such as
// 0.00001 stay plain, while 1.5e-7 does not.
TEST(JsonOutput, FloatTextsAreShortestInTheStoredLayout) {
  const std::vector<std::pair<double, std::string>> doubles = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {2.0, "2.0"},
      {4.7, "4.7"},
      {-2.5, "-2.5"},
      {123456.789, "123456.789"},
      {1e15, "1000000000000000.0"},
      {1234567890123456.0, "1234567890123456.0"},
      {1e16, "1e16"},
      {1e300, "1e300"},
      {0.0001, "0.0001"},
      {0.00001, "0.00001"},
      {1.5e-7, "1.5e-7"},
      {5e-324, "5e-324"},
  };
  for (const auto& [value, text] : doubles) EXPECT_EQ(f64_text(value), text) << text;

  const std::vector<std::pair<float, std::string>> floats = {
      {4.7f, "4.7"},
      {4.65f, "4.65"},
      {2.0f, "2.0"},
      {1e12f, "1000000000000.0"},
      {1e13f, "1e13"},
      {1e-6f, "0.000001"},
      {1e-45f, "1e-45"},
      {3.4028235e38f, "3.4028235e38"},
      {16777216.0f, "16777216.0"},
  };
  for (const auto& [value, text] : floats) EXPECT_EQ(f32_text(value), text) << text;
  EXPECT_EQ(f64_text(std::numeric_limits<double>::infinity()), "inf");
}

TEST(JsonOutput, WidenedFloatsRoundToTenthsHalvesAwayFromZero) {
  // A plain cast of 4.7f would give 4.699999809..., so equality with the double 4.7 shows that
  // widen_f32 keeps the float's shortest decimal value.
  EXPECT_EQ(widen_f32(4.7f), 4.7);
  EXPECT_EQ(round_to_tenth(widen_f32(4.65f)), 4.7);
  EXPECT_EQ(round_to_tenth(widen_f32(4.64f)), 4.6);
  EXPECT_EQ(round_to_tenth(widen_f32(4.75f)), 4.8);
  EXPECT_EQ(round_to_tenth(-0.25), -0.3);
  // -0.04 rounds to zero, and the result must be +0.0 rather than -0.0.
  EXPECT_FALSE(std::signbit(round_to_tenth(-0.04)));
}

TEST(JsonOutput, StringsEscapeOnlyWhatJsonRequires) {
  std::string out;
  append_string(out, "a\"\\\x01\b\f\n\r\t\x1f\x7f\xc3\xa9/");
  EXPECT_EQ(out, "\"a\\\"\\\\\\u0001\\b\\f\\n\\r\\t\\u001f\x7f\xc3\xa9/\"");
  out.clear();
  append_string(out, "x\xffy");
  EXPECT_EQ(out, "\"x\xef\xbf\xbdy\"");
}

}  // namespace
}  // namespace quor_core::json
