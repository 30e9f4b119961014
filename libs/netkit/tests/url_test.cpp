#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "netkit/url.h"

namespace netkit {
namespace {

TEST(ParseUrlTest, ReadsAbsoluteUrlsWithAHost) {
  struct Case {
    std::string text;
    std::string scheme, host;
    std::optional<std::uint16_t> port;
    std::string path, query;
  };
  const std::vector<Case> cases = {
      {"https://apps.apple.com/us/app/id123", "https", "apps.apple.com", {}, "/us/app/id123", ""},
      {"HTTP://Example.COM:8080/a?b=1&c#frag", "http", "Example.COM", 8080, "/a", "b=1&c"},
      {"http://127.0.0.1:9", "http", "127.0.0.1", 9, "/", ""},
      {"http://[::1]:80/x", "http", "[::1]", 80, "/x", ""},
      {"socks5h://user:pw@proxy:1080", "socks5h", "proxy", 1080, "/", ""},
  };
  for (const auto& c : cases) {
    auto url = parse_url(c.text);
    ASSERT_TRUE(url) << c.text << ": " << url.error();
    EXPECT_EQ(url->scheme, c.scheme) << c.text;
    EXPECT_EQ(url->host, c.host) << c.text;
    EXPECT_EQ(url->port, c.port) << c.text;
    EXPECT_EQ(url->path, c.path) << c.text;
    EXPECT_EQ(url->query, c.query) << c.text;
  }
}

TEST(ParseUrlTest, RefusesWhatIsNotAnAbsoluteUrlWithAHost) {
  for (const std::string text : {"", "/relative/path", "example.com/x", "http://", "localhost:8080",
                                 "http://h:99999/", "http://h/a b"}) {
    EXPECT_FALSE(parse_url(text)) << text;
  }
}

TEST(AppendQueryTest, EncodesPairsAsAForm) {
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {"term", "photo editor"}, {"q&a", "a=b/é"}, {"empty", ""}};
  EXPECT_EQ(append_query("https://h/search", pairs).value_or(""),
            "https://h/search?term=photo+editor&q%26a=a%3Db%2F%C3%A9&empty=");
  EXPECT_EQ(append_query("https://h/search?x=1", {{"y", "*-._~"}}).value_or(""),
            "https://h/search?x=1&y=*-._%7E");
  EXPECT_EQ(append_query("https://h/p?#top", {{"a", "1"}}).value_or(""), "https://h/p?a=1#top");
  EXPECT_FALSE(append_query("/relative", pairs));
}

TEST(FormUrldecodeTest, DecodesPlusAndEscapesAndKeepsBrokenEscapes) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"+com.a.b+", " com.a.b "}, {"a%20b%2Bc", "a b+c"}, {"%e2%82%AC", "\xE2\x82\xAC"},
      {"100%", "100%"},           {"%4", "%4"},           {"%zz1", "%zz1"},
      {"%FF", "\xEF\xBF\xBD"},
  };
  for (const auto& [text, decoded] : cases) EXPECT_EQ(form_urldecode(text), decoded) << text;
}

TEST(StripUserinfoTest, RemovesCredentialsFromAnyText) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"http://user:secret@proxy:3128", "http://proxy:3128"},
      {"user:secret@proxy:3128", "proxy:3128"},
      {"socks5://a@b:c@proxy:1/path?x=@y", "socks5://proxy:1/path?x=@y"},
      {"http://proxy:3128/p@th", "http://proxy:3128/p@th"},
      {"no credentials here", "no credentials here"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(strip_userinfo(text), expected) << text;
}

}  // namespace
}  // namespace netkit
