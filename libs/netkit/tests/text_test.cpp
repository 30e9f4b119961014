#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "netkit/headers.h"
#include "netkit/retry_after.h"
#include "quor-core/text/utf8.h"

namespace netkit {
namespace {

TEST(Utf8Test, LossyDecodingReplacesEachIllFormedPart) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain é text", "plain é text"},
      {"a\xff"
       "b",
       "a\uFFFD"
       "b"},
      {"\xe2\x82", "\uFFFD"},                  // truncated sequence: one replacement
      {"\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
      {"\xf0\x9f\x98\x80\xc3", "\U0001F600\uFFFD"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(quor_core::utf8::to_lossy(bytes), text);
  EXPECT_TRUE(quor_core::utf8::is_valid("caf\xc3\xa9"));
  EXPECT_FALSE(quor_core::utf8::is_valid("caf\xe9"));
}

TEST(Utf8Test, TrimsUnicodeWhiteSpace) {
  EXPECT_EQ(quor_core::utf8::trim_white_space(" \t\u2003 x y \u00a0\n"), "x y");
  EXPECT_EQ(quor_core::utf8::trim_white_space("\u3000"), "");
}

TEST(ParseRetryAfterTest, AcceptsPlainSecondsOnly) {
  struct Case {
    Headers headers;
    std::optional<std::uint64_t> seconds;
  };
  const std::vector<Case> cases = {
      {{}, std::nullopt},
      {{{"Retry-After", "120"}}, 120},
      {{{"retry-after", " \t+30 "}}, 30},
      {{{"Retry-After", "18446744073709551615"}}, 18446744073709551615ull},
      {{{"Retry-After", "18446744073709551616"}}, std::nullopt},
      {{{"Retry-After", "Wed, 21 Oct 2015 07:28:00 GMT"}}, std::nullopt},
      {{{"Retry-After", "-5"}}, std::nullopt},
      {{{"Retry-After", "+"}}, std::nullopt},
      {{{"Retry-After", ""}}, std::nullopt},
      {{{"Retry-After", "1 2"}}, std::nullopt},
      {{{"Retry-After", "12\x01"}}, std::nullopt},
      {{{"Retry-After", "7"}, {"Retry-After", "9"}}, 7},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_retry_after(c.headers), c.seconds)
        << (c.headers.empty() ? "(none)" : c.headers[0].second);
  }
}

TEST(HeaderSeconds, ReadsPlainNonNegativeNumbersOnly) {
  using namespace std::chrono_literals;
  const std::vector<std::pair<std::string, std::optional<std::chrono::nanoseconds>>> cases = {
      {"30", 30s},   {" 1.5\t", 1500ms},
      {"+2", 2s},    {"2e1", 20s},
      {"0", 0s},     {"-1", {}},
      {"inf", {}},   {"NaN", {}},
      {"", {}},      {"1 s", {}},
      {"0x10", {}},  {"Wed, 21 Oct 2026 07:28:00 GMT", {}},
      {"3\x01", {}}, {"1e300", std::chrono::nanoseconds::max()},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(header_seconds({{"Retry-After", value}}, "retry-after"), expected) << value;
  }
  EXPECT_EQ(header_seconds({}, "retry-after"), std::nullopt);
}
}  // namespace
}  // namespace netkit
