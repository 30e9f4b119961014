/*
 * Checks what PacedHttpConfig takes from the environment and the limits that every store
 * configuration keeps: a 20 s request time-out, a 32 MiB answer cap and a 30 s deadline for one
 * send.
 */
#include "store-http/paced_config.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tests/fakes/scoped_env.h"

namespace store_http {
namespace {

using netkit::ProxyMode;

TEST(PacedHttpConfigTest, FromEnvReadsUserAgentAndProxy) {
  struct Case {
    std::optional<std::string> agent;
    std::optional<std::string> proxy;
    std::string expected_agent;
    ProxyMode expected_proxy;
  };
  const std::string builtin(kDefaultUserAgent);
  // Blank or empty values fall back to the defaults. The agent keeps its spaces while the proxy
  // word is trimmed, a value that is not UTF-8 is ignored, and a bare host:port becomes a proxy
  // URL.
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, builtin, ProxyMode::system()},
      {"   ", "", builtin, ProxyMode::system()},
      {" Bot/1 ", " direct ", " Bot/1 ", ProxyMode::direct()},
      {"Bot\xff", "socks5://h:1\xff", builtin, ProxyMode::system()},  // not UTF-8: ignored
      {"Bot/2", "h:8080", "Bot/2", ProxyMode::proxy_url("h:8080")},
  };
  for (const auto& c : cases) {
    fakes::ScopedEnv env;
    // Each case sets or unsets both variables, so the machine's own environment never decides a
    // case.
    c.agent ? env.set("VANTORIUM_USER_AGENT", *c.agent) : env.unset("VANTORIUM_USER_AGENT");
    c.proxy ? env.set("VANTORIUM_PROXY", *c.proxy) : env.unset("VANTORIUM_PROXY");
    const PacedHttpConfig config = PacedHttpConfig::from_env();
    EXPECT_EQ(config.http.user_agent, c.expected_agent);
    EXPECT_EQ(config.http.proxy, c.expected_proxy);
    EXPECT_EQ(config.http.request_timeout, std::chrono::seconds(20));
  }
  EXPECT_EQ(builtin.size(), 117u);
}

// Every store client is built on this configuration: its answers are capped
// after unpacking, whatever the environment says.
TEST(PacedHttpConfigTest, StoreAnswersAreCappedAt32MiB) {
  fakes::ScopedEnv env;
  // The proxy variable is set so from_env has something to read; the cap stays the same either
  // way.
  env.set("VANTORIUM_PROXY", "direct");
  constexpr std::size_t k32MiB = 32 * 1024 * 1024;
  EXPECT_EQ(PacedHttpConfig().http.max_body_bytes, k32MiB);
  EXPECT_EQ(PacedHttpConfig::from_env().http.max_body_bytes, k32MiB);
  EXPECT_EQ(PacedHttpConfig().with_proxy(ProxyMode::direct()).http.max_body_bytes, k32MiB);
}

TEST(PacedHttpConfigTest, OneSendWithItsRetriesHasHalfAMinute) {
  EXPECT_EQ(PacedHttpConfig().retry.deadline, std::chrono::seconds(30));
  EXPECT_EQ(PacedHttpConfig::from_env().retry.deadline, std::chrono::seconds(30));
}

}  // namespace
}  // namespace store_http
