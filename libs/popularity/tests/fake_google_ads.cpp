/*
 * Builds the fake Google Ads fixture: a default account, one local server for both the token
 * endpoint and the keyword planner, and clients aimed at it. A new fixture has kToken registered
 * as the token reply, so planner-only tests need to script just the planner.
 */
#include "libs/popularity/tests/fake_google_ads.h"

#include <utility>

namespace popularity::google_ads {

GoogleAdsAccount fake_google_account() {
  return {"client-id",   "client-secret-1", "refresh-token-1",
          "dev-token-1", "1234567890",      std::nullopt};
}

FakeGoogleAds::FakeGoogleAds() {
  token_replies({{200, std::string(kToken)}});
}

std::shared_ptr<GoogleAdsClient> FakeGoogleAds::client(GoogleAdsAccount account,
                                                       std::string_view base_suffix) {
  // Zero pacing and the manual clock keep requests from waiting in real time.
  auto http = http::make_provider_http(std::chrono::nanoseconds::zero(), clock).value();
  return std::make_shared<GoogleAdsClient>(
      std::move(account),
      GoogleAdsEndpoints{server.url("/token"), server.base_url() + std::string(base_suffix)},
      std::move(http));
}

void FakeGoogleAds::token_replies(std::vector<fakes::Reply> replies) {
  server.on("POST", "/token", std::move(replies));
}

void FakeGoogleAds::planner_replies(std::vector<fakes::Reply> replies) {
  server.on("POST", std::string(kPlannerPath), std::move(replies));
}

std::vector<fakes::Request> FakeGoogleAds::requests_to(std::string_view path) const {
  std::vector<fakes::Request> found;
  for (auto& request : server.requests()) {
    if (request.path == path) found.push_back(std::move(request));
  }
  return found;
}

std::vector<nlohmann::json> FakeGoogleAds::planner_bodies() const {
  std::vector<nlohmann::json> bodies;
  for (const auto& request : requests_to(kPlannerPath)) {
    // nlohmann::json::parse throws on a body that is not valid JSON, which fails the calling test.
    bodies.push_back(nlohmann::json::parse(request.body));
  }
  return bodies;
}

}  // namespace popularity::google_ads
