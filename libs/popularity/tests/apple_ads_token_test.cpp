/*
 * Tests how the Apple Ads client obtains and caches its access token. It covers the form posted
 * with a client secret signed from the fixture key, and how long a token is reused. It also covers
 * how refusals and malformed replies are reported and masked, and that concurrent callers share
 * one refresh. Time moves only through the fixture's manual clock.
 */
#include <gtest/gtest.h>

#include <thread>

#include "libs/popularity/tests/apple_ads_keys.h"
#include "libs/popularity/tests/apple_ads_servers.h"
#include "netkit/url.h"
#include "popularity/apple_ads/client_secret.h"

namespace popularity::apple_ads {
namespace {

using namespace std::chrono_literals;
using namespace test_keys;

// The form fields of a token request, decoded.
std::map<std::string, std::string> form_fields(const std::string& body) {
  // Splits on '&', then each piece at its first '=', and decodes the value, so "a=1&b=x%2By" gives
  // a to "1" and b to "x+y".
  std::map<std::string, std::string> fields;
  std::size_t start = 0;
  while (start <= body.size()) {
    const std::size_t end = std::min(body.find('&', start), body.size());
    const std::string pair = body.substr(start, end - start);
    const std::size_t equals = pair.find('=');
    fields[pair.substr(0, equals)] = netkit::form_urldecode(pair.substr(equals + 1));
    start = end + 1;
  }
  return fields;
}

// What the client signs at the fixture clock's time.
std::string expected_client_secret(const AppleAdsServers& servers) {
  // The exact comparison with the sent secret relies on the signer giving the same output for the
  // same key, claims and time, here with a lifetime of 86400 seconds.
  const AppleAdsSettings settings = servers.settings();
  return make_apple_ads_client_secret(
             {settings.client_id, settings.team_id, settings.key_id, 86400s},
             parse_apple_ads_signing_key(settings.private_key_pem).value(), servers.clock->now())
      .value();
}

TEST(AppleAdsAccessToken, AsksWithASignedClientSecretAndKeepsTheTokenAMinuteShortOfItsExpiry) {
  AppleAdsServers servers;
  servers.token_server.on("POST", std::string(kTokenPath),
                          {{200, token_reply("token-1")}, {200, token_reply("token-2")}});
  const auto client = servers.client();

  EXPECT_EQ(client->access_token().value(), "token-1");
  const auto sent = servers.requests_to(servers.token_server, kTokenPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_TRUE(
      sent[0].body.starts_with("grant_type=client_credentials&client_id="
                               "SEARCHADS.client-1&client_secret="))
      << sent[0].body;
  const auto fields = form_fields(sent[0].body);
  EXPECT_EQ(fields.at("scope"), "searchadsorg");
  EXPECT_EQ(fields.at("client_secret"), expected_client_secret(servers));

  // The reply grants 3600 seconds. The token is reused through 3539 and replaced at 3540, one
  // minute before it runs out.
  servers.clock->advance(3539s);
  EXPECT_EQ(client->access_token().value(), "token-1");
  servers.clock->advance(1s);
  EXPECT_EQ(client->access_token().value(), "token-2");
  EXPECT_EQ(servers.requests_to(servers.token_server, kTokenPath).size(), 2u);
}

TEST(AppleAdsAccessToken, UsesATokenWithoutExpiryFor59MinutesAndAShortLivedOneOnce) {
  const struct {
    std::string reply;
    std::chrono::seconds still_cached;  // the last moment the first token serves; -1: never
  } kCases[] = {
      {R"({"access_token":"a"})", 3539s},
      {R"({"access_token":"a","expires_in":null,"other":[1]})", 3539s},
      {R"({"access_token":"a","expires_in":30})", -1s},
  };
  // A reply without expires_in, or with null, is held like a 3600-second one. A 30-second token
  // falls inside the one-minute margin, so the next call asks again without any time passing.
  for (const auto& c : kCases) {
    AppleAdsServers servers;
    servers.token_server.on("POST", std::string(kTokenPath),
                            {{200, c.reply}, {200, token_reply("b")}});
    const auto client = servers.client();
    EXPECT_EQ(client->access_token().value(), "a") << c.reply;
    if (c.still_cached >= 0s) {
      servers.clock->advance(c.still_cached);
      EXPECT_EQ(client->access_token().value(), "a") << c.reply;
      servers.clock->advance(1s);
    }
    EXPECT_EQ(client->access_token().value(), "b") << c.reply;
  }
}

TEST(AppleAdsAccessToken, ReportsRefusalsAndBadRepliesWithoutCachingThem) {
  const struct {
    fakes::Reply reply;
    std::string_view message;
  } kCases[] = {
      {{400, R"({"error":"invalid_client"})"},
       R"(authentication failed: Apple rejected the API credentials (400): {"error":"invalid_client"})"},
      {{403, "  not for you \n"}, "upstream error 403: not for you"},
      {{500, "down"}, "upstream error 500: down"},
      {{200, "{}"}, "unexpected response: token response missing access_token"},
      {{200, R"({"access_token":7})"}, "unexpected response: token response missing access_token"},
      {{200, R"({"access_token":"a"} x)"},
       "unexpected response: token response missing access_token"},
  };
  // After one failed call exactly one request was sent, and the next call fetches "t", so failures
  // are not cached. A 400 is reported as an authentication failure and other refusals as upstream
  // errors with the body trimmed. A 200 without a string token, or with text after the JSON, is an
  // unexpected response.
  for (const auto& c : kCases) {
    AppleAdsServers servers;
    servers.token_server.on("POST", std::string(kTokenPath), {c.reply, {200, token_reply("t")}});
    const auto client = servers.client();
    const auto token = client->access_token();
    ASSERT_FALSE(token.has_value()) << c.message;
    EXPECT_EQ(token.error().message(), c.message);
    EXPECT_EQ(servers.requests_to(servers.token_server, kTokenPath).size(), 1u) << c.message;
    EXPECT_EQ(client->access_token().value(), "t") << c.message;
  }
}

TEST(AppleAdsAccessToken, HidesTheClientSecretAndTheKeyInARefusal) {
  AppleAdsServers servers;
  const std::string secret = expected_client_secret(servers);
  const std::string key(kRfcKeySec1Pem);
  servers.token_server.on("POST", std::string(kTokenPath),
                          {{401, "bad secret " + secret + " for key " + key}});
  const auto token = servers.client()->access_token();
  ASSERT_FALSE(token.has_value());
  // Both the signed secret and the PEM key are replaced by *** wherever the echoed body contains
  // them.
  EXPECT_EQ(token.error().message(),
            "authentication failed: Apple rejected the API credentials (401): bad secret *** "
            "for key ***");
}

TEST(AppleAdsAccessToken, RefusesAnUnreadableKeyBeforeSendingAnything) {
  AppleAdsServers servers;
  servers.grant_tokens();
  AppleAdsSettings settings = servers.settings();
  // With the kP384Sec1Pem key the client fails with AuthFailed before contacting the token server.
  settings.private_key_pem = std::string(kP384Sec1Pem);
  const auto token = servers.client(settings)->access_token();
  ASSERT_FALSE(token.has_value());
  EXPECT_TRUE(token.error().is<PopularityError::AuthFailed>());
  EXPECT_TRUE(servers.token_server.requests().empty());
}

TEST(AppleAdsAccessToken, ConcurrentCallersShareOneRefreshAndClearingAsksAgain) {
  AppleAdsServers servers;
  // The first reply is held back 200 ms, so both threads ask while that refresh is still in
  // flight.
  servers.token_server.on(
      "POST", std::string(kTokenPath),
      {{200, token_reply("token-1"), {}, 200ms}, {200, token_reply("token-2")}});
  const auto client = servers.client();
  std::string first;
  std::string second;
  {
    std::jthread a([&] { first = client->access_token().value(); });
    std::jthread b([&] { second = client->access_token().value(); });
  }
  EXPECT_EQ(first, "token-1");
  EXPECT_EQ(second, "token-1");
  EXPECT_EQ(servers.requests_to(servers.token_server, kTokenPath).size(), 1u);

  // clear_token drops the cached token before it expires, so the next call takes the second reply.
  client->clear_token();
  EXPECT_EQ(client->access_token().value(), "token-2");
}

}  // namespace
}  // namespace popularity::apple_ads
