/*
 * Checks the Apple Ads provider against fake servers. It refuses markets outside the App Store
 * without asking, and sends each distinct non-blank phrase once. Replies become scores in request
 * order, with the unanswered phrases listed as missing, and the status follows fetches and
 * connection tests.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "libs/popularity/tests/apple_ads_servers.h"
#include "popularity/apple_ads/provider.h"

namespace popularity::apple_ads {
namespace {

using namespace test_keys;

const quor_core::Market kAppleUs{quor_core::Store::Apple, "us"};

TEST(AppleAdsProvider, RefusesGooglePlayMarketsWithoutAskingOrChangingItsStatus) {
  AppleAdsServers servers;
  const AppleAdsProvider provider(servers.client(1));
  // A Google Play market fails before any request is made, and the status stays the default
  // Unknown.
  const auto outcome = provider.fetch({{quor_core::Store::Google, "us"}, {"photo editor"}});
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error().message(),
            "unsupported: Apple Ads popularity covers App Store storefronts only");
  EXPECT_EQ(provider.status(), ProviderStatus{});
  EXPECT_TRUE(servers.api_server.requests().empty());
}

TEST(AppleAdsProvider, ScoresEachDistinctPhraseOnceAndNamesTheMissingOnes) {
  AppleAdsServers servers;
  servers.grant_tokens();
  // The reply answers CAMERA in a different case with only the 1-to-5 value, and gives notes no
  // value at all.
  servers.api_server.on("POST", std::string(kQueryPath), {{200, R"({"result":{"rows":[
          {"searchTerm":"photo editor","countryOrRegion":"US","week":"2024-05-05",
           "searchPopularity1to100":57.5,"searchPopularity1to5":3},
          {"searchTerm":"CAMERA","countryOrRegion":"US","week":"2024-05-05",
           "searchPopularity1to100":null,"searchPopularity1to5":3},
          {"searchTerm":"notes","countryOrRegion":"US","week":"2024-05-05"}]}})"}});
  const AppleAdsProvider provider(servers.client(1));

  // Read before the pacing between requests moves the clock on.
  const auto fetched_at = servers.clock->now();
  const auto outcome =
      provider.fetch({kAppleUs, {"Photo Editor", "photo  editor", "   ", "camera", "notes"}});
  ASSERT_TRUE(outcome.has_value()) << outcome.error().message();
  // 57.5 becomes 58 and is also kept as 57.5, and camera, with only 3 on the 1-to-5 scale, scores
  // 60 and keeps the 3. Each score carries the requested spelling rather than CAMERA, and notes,
  // which has no value, is listed as missing.
  const FetchOutcome expected{
      {{kAppleUs, "Photo Editor", quor_core::PopularitySource::AppleAds, 58, 57.5, fetched_at},
       {kAppleUs, "camera", quor_core::PopularitySource::AppleAds, 60, 3, fetched_at}},
      {"notes"}};
  EXPECT_EQ(*outcome, expected);
  EXPECT_EQ(provider.status(), ProviderStatus{ProviderStatus::Connected{"Apple Ads"}});

  const auto sent = servers.requests_to(servers.api_server, kQueryPath);
  ASSERT_EQ(sent.size(), 1u);
  // Only the three distinct phrases are sent, in request order and as first written.
  EXPECT_EQ(nlohmann::json::parse(sent[0].body)["filters"][1]["value"],
            nlohmann::json({"Photo Editor", "camera", "notes"}));
}

TEST(AppleAdsProvider, BlankPhrasesAloneSendNothingAndCountAsSuccess) {
  AppleAdsServers servers;
  const AppleAdsProvider provider(servers.client());
  const auto outcome = provider.fetch({kAppleUs, {"", "  "}});
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(*outcome, FetchOutcome{});
  EXPECT_EQ(provider.status(), ProviderStatus{ProviderStatus::Connected{"Apple Ads"}});
  // With nothing to ask, not even a token is requested, yet the fetch still counts as a success.
  EXPECT_TRUE(servers.token_server.requests().empty());
}

TEST(AppleAdsProvider, AFailedFetchIsRecordedAndReturnsNoScores) {
  AppleAdsServers servers;
  servers.grant_tokens();
  servers.api_server.on("POST", std::string(kQueryPath), {{500, "down"}});
  const AppleAdsProvider provider(servers.client(1));
  const auto outcome = provider.fetch({kAppleUs, {"camera"}});
  ASSERT_FALSE(outcome.has_value());
  // The error message is recorded as Failing, not as NotConnected.
  EXPECT_EQ(provider.status(), ProviderStatus{ProviderStatus::Failing{"upstream error 500: down"}});
}

TEST(AppleAdsProvider, TheConnectionTestSettlesTheAdAccount) {
  const struct {
    std::optional<std::uint64_t> org_id;
    std::string listing;
    ProviderStatus expected;
    std::size_t requests;
  } kCases[] = {
      {987, "", {ProviderStatus::Connected{"ad account 987"}}, 0},
      {std::nullopt, acls_reply({123456}), {ProviderStatus::Connected{"ad account 123456"}}, 2},
      {std::nullopt,
       acls_reply({1, 2}),
       {ProviderStatus::NotConnected{
           "not configured: 2 Apple Ads ad accounts available; choose one in settings"}},
       2},
  };
  // A configured id needs no request, and a single listed account costs one token request and one
  // listing. Two accounts leave the provider NotConnected with the message asking the user to
  // choose.
  for (const auto& c : kCases) {
    AppleAdsServers servers;
    servers.grant_tokens();
    servers.api_server.on("GET", std::string(kAclsPath), {{200, c.listing}});
    const AppleAdsProvider provider(servers.client(c.org_id));
    EXPECT_EQ(provider.test(), c.expected);
    EXPECT_EQ(provider.status(), c.expected);
    // Both servers' requests are counted together, so the token request is included in the total.
    EXPECT_EQ(servers.token_server.requests().size() + servers.api_server.requests().size(),
              c.requests);
  }
}

}  // namespace
}  // namespace popularity::apple_ads
