#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "netkit/http_client.h"
#include "netkit/http_config.h"
#include "netkit/proxy_mode.h"

namespace netkit {
namespace {

TEST(ParseProxyModeTest, ReadsEveryForm) {
  struct Case {
    std::string text;
    ProxyMode expected;
  };
  const std::vector<Case> cases = {
      {"", ProxyMode::system()},
      {"   ", ProxyMode::system()},
      {" SYSTEM ", ProxyMode::system()},
      {"System", ProxyMode::system()},
      {"none", ProxyMode::direct()},
      {"DIRECT", ProxyMode::direct()},
      {"Off", ProxyMode::direct()},
      {"\u00a0off\u3000", ProxyMode::direct()},  // Unicode white space is trimmed too
      {"  http://Proxy.Example:3128  ", ProxyMode::proxy_url("http://Proxy.Example:3128")},
      {"proxy.example:3128", ProxyMode::proxy_url("proxy.example:3128")},
      {"socks5h://user:pw@127.0.0.1:1080",
       ProxyMode::proxy_url("socks5h://user:pw@127.0.0.1:1080")},
      {"offline", ProxyMode::proxy_url("offline")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_proxy_mode(c.text), c.expected) << "'" << c.text << "'";
  }
}

TEST(HttpClientBuildTest, RefusesBadSettingsWithConfigErrors) {
  struct Case {
    std::string name;
    HttpConfig config;
    std::string message;
  };
  HttpConfig bad_name;
  bad_name.default_headers = {{"X Bad", "v"}};
  HttpConfig bad_value;
  bad_value.default_headers = {{"X-Token", "a\r\nInjected: 1"}};
  HttpConfig bad_agent;
  bad_agent.user_agent = "Bot\x01";
  const std::vector<Case> cases = {
      {"scheme without host", HttpConfig().with_proxy(ProxyMode::proxy_url("socks5://")),
       "http client configuration error: invalid proxy 'socks5://': No host part in the URL"},
      {"password is not echoed",
       HttpConfig().with_proxy(ProxyMode::proxy_url("ftp://user:secret@proxy.example:21")),
       "http client configuration error: invalid proxy 'ftp://proxy.example:21': unsupported "
       "proxy scheme 'ftp'"},
      {"header name with a space", bad_name,
       "http client configuration error: bad header name 'X Bad': invalid HTTP header name"},
      {"header value with a line break", bad_value,
       "http client configuration error: bad header value for 'X-Token': failed to parse "
       "header value"},
      {"user agent with a control character", bad_agent,
       "http client configuration error: bad header value for 'User-Agent': failed to parse "
       "header value"},
  };
  for (const auto& c : cases) {
    auto client = HttpClient::build(c.config);
    ASSERT_FALSE(client) << c.name;
    EXPECT_EQ(client.error().kind, HttpError::Kind::Config) << c.name;
    EXPECT_EQ(client.error().message(), c.message) << c.name;
  }
}

TEST(HttpClientBuildTest, AcceptsEveryProxyScheme) {
  for (const std::string proxy :
       {"proxy.example:3128", "user:pw@proxy.example:3128", "http://p:1", "https://p:1",
        "socks4://p:1", "socks4a://p:1", "socks5://p:1", "SOCKS5H://p:1"}) {
    EXPECT_TRUE(HttpClient::build(HttpConfig().with_proxy(ProxyMode::proxy_url(proxy)))) << proxy;
  }
}

}  // namespace
}  // namespace netkit
