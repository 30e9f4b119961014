/*
 * Checks the two text readers on edge cases, and each failing case reports its input.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store-google/text.h"

namespace store_google {
namespace {

TEST(HtmlToTextTest, TurnsFragmentsIntoPlainText) {
  struct Case {
    std::string html, text;
  };
  // &#55296; is a surrogate, &#1114112; lies past U+10FFFF and &#99999999999; overflows 32 bits,
  // so all three stay as written. "&#0000000065;" puts its ';' 12 bytes after the '&', one byte
  // past the reach.
  const std::vector<Case> cases = {
      {"a<br>b<br/>c<br />d<BR>e</p>f", "a\nb\nc\nd\ne\nf"},
      {"<p>Edit <b>photos</b> fast</p>", "Edit photos fast"},
      {"Tom &amp; Jerry &lt;3 &quot;x&quot; &apos;y&#39;", "Tom & Jerry <3 \"x\" 'y'"},
      {"&#x41;&#65;&#X42;&#+67;&#x+44;", "AABCD"},
      {"a&nbsp;b", "a\u00A0b"},
      // Escaped markup comes out as literal text, never as markup again.
      {"&lt;b&gt;bold&lt;/b&gt;", "<b>bold</b>"},
      {"&unknown; &; &#; &#xZZ; &#55296; &#1114112; &#99999999999;",
       "&unknown; &; &#; &#xZZ; &#55296; &#1114112; &#99999999999;"},
      // The ";" must lie within the 12 bytes that start at the "&".
      {"&#000000065;", "A"},
      {"&#0000000065;", "&#0000000065;"},
      {"2 > 1", "2 > 1"},
      {"cut <b unclosed tag", "cut"},
      {"  <i></i>  ", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(html_to_text(c.html), c.text) << c.html;
}

TEST(ParseCountTextTest, ReadsTheDigitsAsOneNumber) {
  struct Case {
    std::string text;
    std::optional<std::uint64_t> count;
  };
  // Every non-digit is skipped, so separators and the plus sign vanish. One past UINT64_MAX gives
  // nothing.
  const std::vector<Case> cases = {
      {"1,000,000+", 1'000'000},
      {"5 000", 5000},
      {"18446744073709551615", UINT64_MAX},
      {"18446744073709551616", std::nullopt},
      {"many", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_count_text(c.text), c.count) << c.text;
}

}  // namespace
}  // namespace store_google
