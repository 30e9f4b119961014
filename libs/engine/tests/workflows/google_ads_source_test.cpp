#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/workflows/popularity_sources.h"
#include "libs/engine/tests/engine_fixture.h"
#include "popularity/error.h"
#include "storage/repos/popularity.h"
#include "tests/fakes/fake_server.h"
#include "tests/fakes/scoped_env.h"

namespace engine::workflows {
namespace {

using quor_core::PopularitySource;

constexpr std::string_view kGoogleCredentials =
    R"({"source":"google_ads_planner","developerToken":"dev-1","customerId":"123-456-7890",)"
    R"("refreshToken":"refresh-1","oauthClientId":"client-1","oauthClientSecret":"secret-1",)"
    R"("loginCustomerId":"111 222 3333"})";

api::PopularityCredentials google_credentials(
    void (*change)(api::GoogleAdsPlannerCredentials&) = nullptr) {
  api::GoogleAdsPlannerCredentials credentials{"dev-1",    "123-456-7890", "refresh-1",
                                               "client-1", "secret-1",     std::nullopt};
  if (change) change(credentials);
  return credentials;
}

class GoogleAdsSource : public testing::EngineTest {
 protected:
  GoogleAdsSource() {
    // The planner client follows the environment's proxy; the fake is local.
    no_proxy_.set("no_proxy", "127.0.0.1").set("NO_PROXY", "127.0.0.1");
    google_.on("POST", "/token", {{200, R"({"access_token":"token-1","expires_in":3600})"}});
    EngineConfig config;
    config.google_ads_endpoints = AdPlatformEndpoints{google_.url("/token"), google_.base_url()};
    open_engine(std::move(config));
  }

  fakes::ScopedEnv no_proxy_;
  fakes::FakeServer google_;
};

TEST_F(GoogleAdsSource, StoredCredentialsBuildAPlannerThatScoresThroughTheRegistry) {
  google_.on("POST", "/v26/customers/1234567890:generateKeywordHistoricalMetrics",
             {{200, R"({"results":[{"text":"sleep sounds",)"
                    R"("keywordMetrics":{"avgMonthlySearches":"10000"}}]})"}});
  // The credentials decide what is built, whatever the account row says.
  {
    auto lock = engine_->db().lock();
    ASSERT_TRUE(storage::repos::upsert_popularity_account(
        **lock, PopularitySource::AppleAds, {"label", "popularity000000000000000000000007"},
        clock_->now()));
  }
  ASSERT_TRUE(secrets_->set("popularity000000000000000000000007", kGoogleCredentials));

  ASSERT_TRUE(reload_popularity_registry(*engine_));

  const auto providers = engine_->popularity().snapshot();
  ASSERT_EQ(providers.size(), 1u);
  EXPECT_EQ(providers[0]->id(), "google_ads_planner");
  EXPECT_EQ(providers[0]->status(), popularity::ProviderStatus{});
  const auto outcome =
      providers[0]->fetch({{quor_core::Store::Google, "us"}, {"Sleep Sounds", "rain"}, {}});
  ASSERT_TRUE(outcome) << outcome.error().message();
  ASSERT_EQ(outcome->scores.size(), 1u);
  EXPECT_EQ(outcome->scores[0].score, 57);
  EXPECT_EQ(outcome->missing, std::vector<std::string>{"rain"});
  const auto planner = google_.requests().back();
  EXPECT_EQ(planner.header("login-customer-id"), "1112223333");
  EXPECT_EQ(planner.header("developer-token"), "dev-1");
}

TEST_F(GoogleAdsSource, CredentialsThatCannotConnectAreRefusedWithTheirReason) {
  struct Case {
    api::PopularityCredentials credentials;
    ApiError error;
  };
  const std::vector<Case> cases = {
      {google_credentials([](auto& c) {
         c.oauth_client_id = " ";
         c.oauth_client_secret.clear();
         c.customer_id = "\t";
       }),
       ApiError(ErrorCode::PopularityError,
                "not configured: Google Ads credentials missing: oauth_client_id, "
                "oauth_client_secret, customer_id")},
      {google_credentials([](auto& c) { c.customer_id = "123.456.7890"; }),
       ApiError(ErrorCode::InvalidInput,
                "invalid input: Google Ads customer id must be 10 digits (e.g. 123-456-7890)")},
      {google_credentials([](auto& c) { c.login_customer_id = ""; }),
       ApiError(ErrorCode::InvalidInput,
                "invalid input: Google Ads customer id must be 10 digits (e.g. 123-456-7890)")},
  };
  for (const auto& c : cases) {
    const auto built = build_ads_popularity_provider(*engine_, {}, c.credentials);
    ASSERT_FALSE(built);
    EXPECT_EQ(built.error(), c.error);
  }
  const auto built = build_ads_popularity_provider(*engine_, {}, google_credentials());
  ASSERT_TRUE(built) << built.error().message;
  EXPECT_EQ(built->size(), 1u);
}

TEST(ApiErrorFromPopularity, CodesFollowTheKind) {
  using popularity::PopularityError;
  const std::vector<std::pair<PopularityError, ErrorCode>> cases = {
      {PopularityError::RateLimited{}, ErrorCode::RateLimited},
      {PopularityError::InvalidInput{"x"}, ErrorCode::InvalidInput},
      {PopularityError::Unsupported{"x"}, ErrorCode::Unsupported},
      {PopularityError::AuthFailed{"x"}, ErrorCode::PopularityError},
      {PopularityError::Network{"timeout"}, ErrorCode::PopularityError},
  };
  for (const auto& [error, code] : cases) {
    EXPECT_EQ(ApiError::from_popularity(error), ApiError(code, error.message()));
  }
}

}  // namespace
}  // namespace engine::workflows
