/*
 * Checks the storage value rules against their exact results and error texts: country codes,
 * Unicode-aware trimming, code-point limits and millisecond timestamps.
 */
#include <gtest/gtest.h>

#include "storage/values.h"

namespace storage {
namespace {

TEST(Values, NormalizeCountry) {
  EXPECT_EQ(normalize_country(" US ").value(), "us");
  EXPECT_EQ(normalize_country("\u00a0gb\u3000").value(), "gb");  // Unicode white space
  // Each bad code must fail with a message quoting it exactly as passed, untrimmed; " u " trims to
  // a single letter, so it fails too.
  for (const std::string_view bad : {"usa", "u1", "", "\u00fc", " u "}) {
    auto result = normalize_country(bad);
    ASSERT_FALSE(result) << bad;
    EXPECT_EQ(result.error().message(),
              "invalid input: invalid country code '" + std::string(bad) + "'");
  }
}

TEST(Values, RequiredTextTrimsUnicodeWhiteSpace) {
  EXPECT_EQ(required_text("keyword", "  a\t\n").value(), "a");
  EXPECT_EQ(required_text("keyword", "\u2003caf\u00e9\u00a0").value(), "caf\u00e9");
  auto empty = required_text("project name", " \u3000 ");
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().message(), "invalid input: project name must not be empty");
}

TEST(Values, CharacterLimitsCountCodePoints) {
  // 4000 copies of a two-byte letter make 8000 bytes but 4000 code points, so this passes only
  // when the limit counts code points.
  const std::string four_thousand_letters = [] {
    std::string s;
    for (int i = 0; i < 4000; ++i) s += "\u00e9";
    return s;
  }();
  EXPECT_TRUE(check_max_chars("brief", four_thousand_letters, 4000));
  auto over = check_max_chars("brief", four_thousand_letters + "x", 4000);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message(), "invalid input: brief exceeds 4000 characters");
}

TEST(Values, MillisecondsTruncateAndRoundTrip) {
  using std::chrono::microseconds;
  // The 999 extra microseconds floor away to ...123, and -1 lies inside the representable range,
  // so it round-trips unchanged.
  const auto t = quor_core::from_unix_millis(1'700'000'000'123) + microseconds(999);
  EXPECT_EQ(time_to_millis(t), 1'700'000'000'123);
  EXPECT_EQ(time_to_millis(time_from_millis(-1)), -1);
}

}  // namespace
}  // namespace storage
