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

TEST(ResolveUrlTest, PutsRelativeReferencesBelowTheBaseFolder) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"v1/apps?limit=200&fields[apps]=name,sku",
       "https://h:8443/asc/v1/apps?limit=200&fields[apps]=name,sku"},
      {"/v1/apps", "https://h:8443/v1/apps"},
      {"https://other.example/x", "https://other.example/x"},
  };
  for (const auto& [reference, resolved] : cases) {
    EXPECT_EQ(resolve_url("https://h:8443/asc/", reference).value_or(""), resolved) << reference;
  }
  EXPECT_FALSE(resolve_url("https://h/", "http://[::1"));
  EXPECT_FALSE(resolve_url("/not/absolute", "x"));
}

TEST(SameOriginTest, ComparesSchemeHostAndEffectivePort) {
  const struct {
    std::string a, b;
    bool same;
  } cases[] = {
      {"https://api.example/v1/a", "https://API.example:443/v1/b?x", true},
      {"http://127.0.0.1:80/", "http://127.0.0.1/z", true},
      {"https://api.example/", "http://api.example/", false},
      {"http://127.0.0.1:8080/", "http://127.0.0.1:8081/", false},
      {"https://api.example/", "https://api.example.evil/", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(same_origin(parse_url(c.a).value(), parse_url(c.b).value()), c.same)
        << c.a << " " << c.b;
  }
}

TEST(LoopbackHostTest, KnowsLocalhostAndTheLoopbackAddresses) {
  for (const std::string host :
       {"localhost", "LocalHost", "127.0.0.1", "127.255.0.9", "[::1]", "::1"}) {
    EXPECT_TRUE(is_loopback_host(host)) << host;
  }
  for (const std::string host :
       {"", "128.0.0.1", "10.0.0.1", "[::2]", "localhost.evil", "127.0.0.1.evil"}) {
    EXPECT_FALSE(is_loopback_host(host)) << host;
  }
  // As parsed: other spellings of an IPv4 address come out as four numbers.
  EXPECT_TRUE(is_loopback_host(parse_url("http://127.1:9/").value().host));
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
