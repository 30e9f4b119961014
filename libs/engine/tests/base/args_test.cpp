/*
 * Checks the two argument parsers: parse_id_arg turns text into a positive 64-bit id or fails with
 * an invalid-input error quoting the text, and parse_market_arg looks a country code up among one
 * store's markets.
 */
#include "engine/base/args.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace engine {
namespace {

TEST(ParseIdArg, AcceptsPositiveDecimalsAndQuotesTheTextAsReceived) {
  struct Case {
    std::string text;
    std::optional<std::int64_t> id;
  };
  // Surrounding whitespace and a single leading plus are accepted; zero, minus signs, a second
  // sign, fractions, trailing text, inner spaces, empty text and anything past the int64 maximum
  // 9223372036854775807 fail.
  const std::vector<Case> cases = {
      {"42", 42},
      {"+42", 42},
      {" 7 ", 7},
      {"\t9\n", 9},
      {"9223372036854775807", 9223372036854775807},
      {"0", std::nullopt},
      {"-5", std::nullopt},
      {"-0", std::nullopt},
      {"4.2", std::nullopt},
      {"42abc", std::nullopt},
      {"4 2", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"+-5", std::nullopt},
      {"9223372036854775808", std::nullopt},  // 2^63
      {"٤٢", std::nullopt},                   // digits outside ASCII
  };
  for (const auto& c : cases) {
    auto parsed = parse_id_arg("keyword", c.text);
    if (c.id) {
      EXPECT_EQ(parsed, *c.id) << c.text;
    } else {
      ASSERT_FALSE(parsed.has_value()) << c.text;
      // Only failing cases reach here; the message embeds the text exactly as received, so the
      // empty case expects two adjacent quotes.
      EXPECT_EQ(parsed.error(), ApiError::invalid_input("invalid keyword id \"" + c.text + "\""));
    }
  }
}

TEST(ParseMarketArg, FindsTheMarketIgnoringCaseAndSpacesElseNamesTheCode) {
  // Surrounding spaces and upper case are tolerated, and the found market carries the lower-case
  // code.
  auto us = parse_market_arg(quor_core::Store::Apple, " US ");
  ASSERT_TRUE(us.has_value());
  EXPECT_EQ((*us)->country, "us");

  // Google Play has no market in China.
  auto cn = parse_market_arg(quor_core::Store::Google, "cn");
  ASSERT_FALSE(cn.has_value());
  EXPECT_EQ(cn.error(), ApiError::invalid_input("unknown market \"cn\""));
}

}  // namespace
}  // namespace engine
