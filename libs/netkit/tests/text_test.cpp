#include <gtest/gtest.h>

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

}  // namespace
}  // namespace netkit
