/*
 * Tests looks_like_package_name and parse_play_link: which package names pass, and how Play web
 * and market links are read into a package plus optional country and language. Every rejection
 * must quote the input exactly as given, spaces included.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "store-google/play_link.h"

namespace store_google {
namespace {

TEST(LooksLikePackageNameTest, AcceptsDottedAsciiNames) {
  // Passing names have at least two dot-separated parts made of ASCII letters, digits and
  // underscores, and a part may start with a digit.
  for (const std::string name : {"com.example.app", "a.b", "com.example_2.app9", "com.1password"}) {
    EXPECT_TRUE(looks_like_package_name(name)) << name;
  }
  // An undotted name, an empty part, a hyphen, a non-ASCII letter and the empty string are all
  // refused.
  for (const std::string name : {"example", "com..example", ".com.example", "com.example.",
                                 "com.example-app", "com.exämple", ""}) {
    EXPECT_FALSE(looks_like_package_name(name)) << name;
  }
}

TEST(ParsePlayLinkTest, ReadsDetailsLinksAndMarketLinks) {
  struct Case {
    std::string text, package;
    std::optional<std::string> country, language;
  };
  // Surrounding spaces are trimmed, a slash after "details" and an uppercase host are allowed,
  // http is accepted, gl is lowercased even at three letters, hl keeps its case, an empty hl reads
  // as absent, '+' around the id is dropped, and the first id wins.
  const std::vector<Case> cases = {
      {"https://play.google.com/store/apps/details?id=com.example.app", "com.example.app", {}, {}},
      {" https://play.google.com/store/apps/details/?id=com.a.b&gl=US&hl=en-GB ", "com.a.b", "us",
       "en-GB"},
      {"http://PLAY.google.com/store/apps/details?gl=USA&id=com.a.b", "com.a.b", "usa", {}},
      {"market://details?id=com.example.app", "com.example.app", {}, {}},
      {"https://play.google.com/store/apps/details?id=+com.a.b+&hl=", "com.a.b", {}, {}},
      {"https://play.google.com/store/apps/details?id=com.a.b&id=com.c.d", "com.a.b", {}, {}},
  };
  for (const Case& c : cases) {
    auto link = parse_play_link(c.text);
    ASSERT_TRUE(link) << c.text << ": " << link.error().message();
    EXPECT_EQ(link->package, c.package) << c.text;
    EXPECT_EQ(link->country, c.country) << c.text;
    EXPECT_EQ(link->language, c.language) << c.text;
  }
}

TEST(ParsePlayLinkTest, RefusesOtherTextsWithTheTextAsGiven) {
  // A bare package, a developer page, look-alike or foreign hosts, ftp, a market search, an empty
  // first id (even with a valid second one) and a hyphenated package are all refused.
  for (const std::string text : {
           "com.example.app",
           "https://play.google.com/store/apps/dev?id=123",
           "https://play.google.com.evil.example/store/apps/details?id=com.a.b",
           "https://evil.example/store/apps/details?id=com.a.b",
           "ftp://play.google.com/store/apps/details?id=com.a.b",
           "market://search?id=com.a.b",
           "https://play.google.com/store/apps/details?id=&id=com.a.b",
           "https://play.google.com/store/apps/details?id=com.example-app",
           " https://play.google.com/store/apps/details ",
       }) {
    auto link = parse_play_link(text);
    ASSERT_FALSE(link) << text;
    EXPECT_EQ(link.error().message(), "not a Google Play app URL: " + text);
  }
}

}  // namespace
}  // namespace store_google
