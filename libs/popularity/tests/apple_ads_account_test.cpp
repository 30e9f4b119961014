/*
 * Checks how the Apple Ads client settles which ad account to act for, using fake token and API
 * servers. A configured id needs no request, and a single listed account is fetched once and kept.
 * Other listings fail and keep nothing, a refused token is renewed once, and refusals are worded
 * with the token masked. A busy API is retried with growing waits before the client gives up.
 */
#include <gtest/gtest.h>

#include "libs/popularity/tests/apple_ads_servers.h"

namespace popularity::apple_ads {
namespace {

using namespace std::chrono_literals;
using namespace test_keys;

TEST(AppleAdsAccount, AConfiguredOrgIdIsUsedWithoutAnyRequest) {
  AppleAdsServers servers;
  // The id passed to client() comes back unchanged, and neither server is contacted.
  EXPECT_EQ(servers.client(123)->ad_account_id().value(), 123u);
  EXPECT_TRUE(servers.token_server.requests().empty());
  EXPECT_TRUE(servers.api_server.requests().empty());
}

TEST(AppleAdsAccount, TheOnlyListedAccountIsUsedAndKept) {
  AppleAdsServers servers;
  servers.grant_tokens();
  servers.api_server.on("GET", std::string(kAclsPath),
                        {{200, R"({"result":{"acls":[{"adAccount":{"id":4567}}]},"x":1})"}});
  AppleAdsSettings settings = servers.settings();
  // requests_to below still finds the listing under kAclsPath despite these extra slashes.
  settings.api_base_url += "//";  // trailing slashes are dropped
  const auto client = servers.client(settings);

  EXPECT_EQ(client->ad_account_id().value(), 4567u);
  // The second call is answered from the kept id, so only one listing reaches the server.
  EXPECT_EQ(client->ad_account_id().value(), 4567u);
  const auto sent = servers.requests_to(servers.api_server, kAclsPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer token-1");
  // Unlike the query requests, the listing carries no account context.
  EXPECT_EQ(sent[0].header("x-ap-context"), "");
}

TEST(AppleAdsAccount, ListingsWithoutExactlyOneAccountFail) {
  const struct {
    std::string reply;
    std::string_view message;
  } kCases[] = {
      {R"({"result":{"acls":[]}})", "forbidden: the Apple Ads API user has no ad accounts"},
      {R"({"result":{}})", "forbidden: the Apple Ads API user has no ad accounts"},
      {acls_reply({1, 2}),
       "not configured: 2 Apple Ads ad accounts available; choose one in settings"},
      {"{}", "unexpected response: Apple Ads response: missing field `result` at line 1 column 2"},
      {R"({"result":null})",
       "unexpected response: Apple Ads response: invalid type: null, expected struct AclResult "
       "at line 1 column 14"},
      {R"({"result":{"acls":[{"adAccount":{"id":"12"}}]}})",
       "unexpected response: Apple Ads response: invalid type: string \"12\", expected u64 at "
       "line 1 column 42"},
  };
  // An empty acls list and an absent one both read as no accounts. Two accounts ask the user to
  // choose one, and malformed JSON is reported with the parser's position.
  for (const auto& c : kCases) {
    AppleAdsServers servers;
    servers.grant_tokens();
    servers.api_server.on("GET", std::string(kAclsPath), {{200, c.reply}});
    const auto client = servers.client();
    const auto account = client->ad_account_id();
    ASSERT_FALSE(account.has_value()) << c.reply;
    EXPECT_EQ(account.error().message(), c.message);
    // Nothing was kept: the next call lists again.
    EXPECT_FALSE(client->ad_account_id().has_value());
    EXPECT_EQ(servers.requests_to(servers.api_server, kAclsPath).size(), 2u) << c.reply;
  }
}

TEST(AppleAdsAccount, ARefusedTokenIsReplacedOnce) {
  AppleAdsServers servers;
  servers.token_server.on("POST", std::string(kTokenPath),
                          {{200, token_reply("old")}, {200, token_reply("new")}});
  // The first listing is refused with 401; the client then fetches the second token, and the retry
  // succeeds.
  servers.api_server.on("GET", std::string(kAclsPath), {{401, "expired"}, {200, acls_reply({9})}});
  EXPECT_EQ(servers.client()->ad_account_id().value(), 9u);
  const auto sent = servers.requests_to(servers.api_server, kAclsPath);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer old");
  EXPECT_EQ(sent[1].header("Authorization"), "Bearer new");
}

TEST(AppleAdsAccount, RefusalsNameTheirCauseWithoutTheTokenOrKey) {
  const struct {
    fakes::Reply reply;
    std::string message;
    std::size_t listings;
  } kCases[] = {
      {{401, " token-1 is no good "},
       "authentication failed: Apple Ads rejected the token: *** is no good",
       2},
      {{403, "role of token-1"}, "forbidden: Apple Ads API role lacks access: role of ***", 1},
      {{404, "no such path"}, "upstream error 404: no such path", 1},
      {{500, std::string(400, 'x')},
       "upstream error 500: " + std::string(300, 'x') + "\xE2\x80\xA6",
       1},
  };
  // A 401 leads to two listings, the second with a renewed token; the other statuses lead to one.
  // The token inside a body is shown as ***, the body is trimmed, and a 400-character body is cut
  // to 300 characters plus a closing mark.
  for (const auto& c : kCases) {
    AppleAdsServers servers;
    servers.grant_tokens();
    servers.api_server.on("GET", std::string(kAclsPath), {c.reply});
    const auto account = servers.client()->ad_account_id();
    ASSERT_FALSE(account.has_value()) << c.message;
    EXPECT_EQ(account.error().message(), c.message);
    EXPECT_EQ(servers.requests_to(servers.api_server, kAclsPath).size(), c.listings);
  }
}

TEST(AppleAdsAccount, ABusyApiIsAskedAgainAfterGrowingWaitsThenReportedAsRateLimited) {
  AppleAdsServers servers;
  servers.grant_tokens();
  servers.api_server.on("GET", std::string(kAclsPath), {{503, "busy"}});
  const auto account = servers.client()->ad_account_id();
  ASSERT_FALSE(account.has_value());
  EXPECT_EQ(account.error().message(), "rate limited (retry after None)");
  // One first try and five retries make six listings.
  EXPECT_EQ(servers.requests_to(servers.api_server, kAclsPath).size(), 6u);
  std::vector<std::chrono::nanoseconds> waits;
  // Shorter sleeps, such as the pacing between requests, are left out so that only the retry waits
  // remain.
  for (auto slept : servers.clock->sleeps())
    if (slept >= 1s) waits.push_back(slept);
  // Each wait doubles from 2 s and stops growing at 16 s: 2, 4, 8, 16, 16.
  EXPECT_EQ(waits, (std::vector<std::chrono::nanoseconds>{2s, 4s, 8s, 16s, 16s}));
}

}  // namespace
}  // namespace popularity::apple_ads
