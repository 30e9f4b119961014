#pragma once

// A fake Google on one local server, its OAuth token endpoint and keyword
// planner side by side, and clients of it on a manual clock, so that
// retry waits and token lifetimes pass in no time.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "popularity/google_ads/google_ads_client.h"
#include "quor-core/clock.h"
#include "tests/fakes/fake_server.h"
#include "tests/fakes/scoped_env.h"

namespace popularity::google_ads {

// Client id "client-id", secret "client-secret-1", refresh token
// "refresh-token-1", developer token "dev-token-1", customer 1234567890.
GoogleAdsAccount fake_google_account();

// Requests to 127.0.0.1 bypass any proxy of the machine's environment,
// which the advertising clients otherwise follow.
class NoProxyForFakes {
 public:
  NoProxyForFakes() { env_.set("no_proxy", "127.0.0.1").set("NO_PROXY", "127.0.0.1"); }

 private:
  fakes::ScopedEnv env_;
};

struct FakeGoogleAds {
  static constexpr std::string_view kPlannerPath =
      "/v26/customers/1234567890:generateKeywordHistoricalMetrics";
  // What the token endpoint answers unless told otherwise.
  static constexpr std::string_view kToken = R"({"access_token":"ya29.token-1","expires_in":3599})";

  NoProxyForFakes no_proxy;
  fakes::FakeServer server;
  std::shared_ptr<quor_core::ManualClock> clock =
      std::make_shared<quor_core::ManualClock>(1'700'000'000'000);

  FakeGoogleAds();

  // A new client of this server; `base_suffix` is appended to the API base.
  std::shared_ptr<GoogleAdsClient> client(GoogleAdsAccount account = fake_google_account(),
                                          std::string_view base_suffix = "");

  void token_replies(std::vector<fakes::Reply> replies);
  void planner_replies(std::vector<fakes::Reply> replies);
  std::vector<fakes::Request> requests_to(std::string_view path) const;
  // The JSON bodies of the planner requests, in order.
  std::vector<nlohmann::json> planner_bodies() const;
};

}  // namespace popularity::google_ads
