/*
 * Tests that Apple Ads credentials, stored as secret text plus an account row, become a popularity
 * provider that talks only to local fake token and API servers, and that credentials which cannot
 * work are refused before any provider is built. The fixture points the engine's Apple Ads
 * endpoints at the two fakes before the engine opens. store_connection writes the secret and the
 * account row under one shared reference, which reload_popularity_registry later reads back. The
 * org id decides whether the account is settled locally or looked up later.
 */
#include "engine/workflows/apple_ads_source.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/workflows/popularity_sources.h"
#include "libs/engine/tests/engine_fixture.h"
#include "libs/popularity/tests/apple_ads_keys.h"
#include "libs/popularity/tests/apple_ads_servers.h"
#include "storage/repos/popularity.h"
#include "tests/fakes/fake_server.h"
#include "tests/fakes/scoped_env.h"

namespace engine::workflows {
namespace {

namespace keys = popularity::apple_ads::test_keys;
using quor_core::PopularitySource;

// The client id keeps its surrounding spaces and the provider built from it still works, so these
// tests also cover untrimmed input. Only org_id varies per test: a valid number, none, a malformed
// one, or blanks.
api::AppleAdsCredentials apple_ads_credentials(std::optional<std::string> org_id) {
  return {.client_id = " SEARCHADS.client-1 ",
          .team_id = "SEARCHADS.team-1",
          .key_id = "key-1",
          .private_key_pem = std::string(keys::kRfcKeySec1Pem),
          .org_id = std::move(org_id)};
}

class AppleAdsSource : public testing::EngineTest {
 protected:
  AppleAdsSource() {
    // The Apple Ads client follows the environment's proxy; the fakes are local.
    no_proxy_.set("no_proxy", "127.0.0.1").set("NO_PROXY", "127.0.0.1");
    EngineConfig config;
    // The token endpoint is the token fake's URL at the key test path, and the API base is the
    // other fake's "/v1". They must be in the config before open_engine takes it by move.
    config.apple_ads_endpoints = AdPlatformEndpoints{token_.url(keys::kTokenPath), api_.url("/v1")};
    open_engine(std::move(config));
  }

  // What "popularity.connect" leaves behind: the account row and the
  // credentials' text in the secret storage.
  void store_connection(const api::AppleAdsCredentials& c) {
    // The same string keys the secret text and goes into the account row, which is how the
    // registry finds the credentials for the account.
    const std::string ref = "popularity000000000000000000000001";
    const nlohmann::ordered_json text = {
        {"source", "apple_ads"},
        {"clientId", c.client_id},
        {"teamId", c.team_id},
        {"keyId", c.key_id},
        {"privateKeyPem", c.private_key_pem},
        {"orgId", c.org_id ? nlohmann::ordered_json(*c.org_id) : nlohmann::ordered_json()}};
    // A failed ASSERT here only returns from this helper; the calling test then fails on the
    // registry reload or the provider count.
    ASSERT_TRUE(secrets_->set(ref, text.dump()));
    // The database lock is held only for the account upsert and released when the helper returns.
    auto lock = engine_->db().lock();
    ASSERT_TRUE(storage::repos::upsert_popularity_account(**lock, PopularitySource::AppleAds,
                                                          {"label", ref}, clock_->now()));
  }

  fakes::ScopedEnv no_proxy_;
  fakes::FakeServer token_;
  fakes::FakeServer api_;
};

TEST_F(AppleAdsSource, StoredCredentialsGiveAProviderThatAsksTheConfiguredEndpoints) {
  store_connection(apple_ads_credentials("+42"));
  // The reload reads the stored row and secret back and builds the providers; exactly one Apple
  // Ads provider is expected from one stored connection.
  ASSERT_TRUE(reload_popularity_registry(*engine_));
  const auto providers = engine_->popularity().snapshot();
  ASSERT_EQ(providers.size(), 1u);
  EXPECT_EQ(providers[0]->id(), "apple_ads");
  // Before any test() call, the provider reports a default-constructed status.
  EXPECT_EQ(providers[0]->status(), popularity::ProviderStatus{});

  // The configured account needs no request to be settled.
  EXPECT_EQ(providers[0]->test(),
            (popularity::ProviderStatus{popularity::ProviderStatus::Connected{"ad account 42"}}));
  // Settling the account needed no API request, because "+42" was parsed locally into account 42.
  EXPECT_TRUE(api_.requests().empty());

  // The token fake answers the POST with token "token-1", which must come back as the Bearer value
  // on the query.
  token_.on("POST", std::string(keys::kTokenPath), {{200, keys::token_reply("token-1")}});
  api_.on("POST", std::string(keys::kQueryPath),
          {{200, R"({"result":{"rows":[{"searchTerm":"camera","countryOrRegion":"US",
                     "week":"2023-11-05","searchPopularity1to100":44}]}})"}});
  // The fetch asks for one phrase, "camera", in the Apple "us" market.
  const auto outcome = providers[0]->fetch({{quor_core::Store::Apple, "us"}, {"camera"}});
  ASSERT_TRUE(outcome.has_value()) << outcome.error().message();
  ASSERT_EQ(outcome->scores.size(), 1u);
  // The score is the row's searchPopularity1to100 value, 44, passed through unchanged.
  EXPECT_EQ(outcome->scores[0].score, 44);
  const auto sent = api_.requests();
  ASSERT_EQ(sent.size(), 1u);
  // The org id "+42" is sent as "adAccountId=42", so the leading plus is dropped.
  EXPECT_EQ(sent[0].header("x-ap-context"), "adAccountId=42");
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer token-1");
}

TEST_F(AppleAdsSource, CredentialsThatCannotWorkAreRefusedBeforeRegistering) {
  auto blank_team_and_key = apple_ads_credentials(std::nullopt);
  blank_team_and_key.team_id = "  ";
  blank_team_and_key.key_id = "";
  auto p384 = apple_ads_credentials(std::nullopt);
  p384.private_key_pem = std::string(keys::kP384Sec1Pem);
  // Each case pairs credentials with the exact error expected. Blank team and key ids are reported
  // together in one message. Org ids "42x", "-1" and a lone "+" are all refused, so only digits,
  // optionally after one leading plus, pass. A P-384 key fails the P-256 check.
  const struct {
    api::AppleAdsCredentials credentials;
    ApiError expected;
  } kCases[] = {
      {blank_team_and_key,
       ApiError(ErrorCode::PopularityError,
                "not configured: Apple Ads credentials missing: team_id, key_id")},
      {apple_ads_credentials("42x"), ApiError::invalid_input("Apple Ads org id must be a number")},
      {apple_ads_credentials("-1"), ApiError::invalid_input("Apple Ads org id must be a number")},
      {apple_ads_credentials("+"), ApiError::invalid_input("Apple Ads org id must be a number")},
      {p384, ApiError(ErrorCode::PopularityError,
                      "authentication failed: Apple Ads private key is not a valid P-256 PEM "
                      "(expected EC PRIVATE KEY or PRIVATE KEY)")},
  };
  for (const auto& c : kCases) {
    // Every refusal comes straight from the builder, before anything is registered.
    const auto built = build_ads_popularity_provider(*engine_, {}, c.credentials);
    ASSERT_FALSE(built.has_value()) << c.expected.message;
    EXPECT_EQ(built.error(), c.expected);
  }
  // Blank means no configured account: it is looked up later.
  const auto built = build_ads_popularity_provider(*engine_, {}, apple_ads_credentials("   "));
  // An org id of only spaces counts as no configured account, so the build succeeds and yields one
  // provider.
  ASSERT_TRUE(built.has_value()) << built.error().message;
  EXPECT_EQ(built->size(), 1u);
}

}  // namespace
}  // namespace engine::workflows
