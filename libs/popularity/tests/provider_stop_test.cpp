/*
 * Checks that a stop request cuts short a provider fetch that would otherwise keep waiting on a
 * fake server, for both ad providers. Each case scripts one reply on a server and records how many
 * requests that server has already seen. It then arms a StopOnceAsked with the server, that count
 * plus one and a stop source, and times the fetch. The providers run on the system clock, so a
 * wait that ignored the stop would last the full minute or ten minutes and break the ten-second
 * bound.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "libs/popularity/tests/apple_ads_servers.h"
#include "libs/popularity/tests/fake_google_ads.h"
#include "popularity/apple_ads/provider.h"
#include "popularity/google_ads/google_ads_provider.h"
#include "quor-core/clock.h"
#include "tests/fakes/fake_server.h"
#include "tests/fakes/stop_once_asked.h"

namespace popularity {
namespace {

using namespace std::chrono_literals;
using fakes::StopOnceAsked;

// Providers on the system's clock: their waits take the time they say.
std::shared_ptr<const PopularityProvider> apple_ads_provider(
    const apple_ads::test_keys::AppleAdsServers& apple) {
  // Each call builds its own clock, HTTP layer and client, so the two Apple Ads cases share no
  // pacing state.
  const auto clock = std::make_shared<quor_core::SystemClock>();
  return std::make_shared<apple_ads::AppleAdsProvider>(std::make_shared<apple_ads::AppleAdsClient>(
      apple.settings(1), http::make_provider_http(apple_ads::kAppleAdsPacing, clock).value()));
}

std::shared_ptr<const PopularityProvider> google_ads_provider(
    const google_ads::FakeGoogleAds& google) {
  const auto clock = std::make_shared<quor_core::SystemClock>();
  // The Google provider gets the clock twice: once through its HTTP layer, which has no pacing,
  // and once directly.
  return std::make_shared<google_ads::GoogleAdsProvider>(
      std::make_shared<google_ads::GoogleAdsClient>(
          google_ads::fake_google_account(),
          google_ads::GoogleAdsEndpoints{google.server.url("/token"), google.server.base_url()},
          http::make_provider_http(0ns, clock).value()),
      clock);
}

// Stopping a fetch ends it within seconds though the platform asked for a
// minute or more, as a stop rather than a failure of the source, whose
// status stays as it was.
TEST(ProviderStop, AStopEndsAFetchThePlatformKeepsWaiting) {
  apple_ads::test_keys::AppleAdsServers apple;
  apple.grant_tokens();
  google_ads::FakeGoogleAds google;
  // A 503 with a Retry-After of sixty seconds leaves the provider sitting in a retry wait that the
  // stop must end.
  const fakes::Reply busy_for_a_minute(503, "busy", {{"Retry-After", "60"}});
  // A success held back ten minutes keeps the request itself in flight instead.
  const fakes::Reply held_for_ten_minutes(200, "{}", {}, 10min);
  const std::string query_path(apple_ads::test_keys::kQueryPath);
  struct Case {
    std::string name;
    // Held by reference, since the servers live in apple and google for the whole loop.
    fakes::FakeServer& server;
    std::string path;
    fakes::Reply reply;
    std::shared_ptr<const PopularityProvider> provider;
  };
  const std::vector<Case> cases = {
      {"Apple Ads query in its retry wait", apple.api_server, query_path, busy_for_a_minute,
       apple_ads_provider(apple)},
      {"Apple Ads query held in flight", apple.api_server, query_path, held_for_ten_minutes,
       apple_ads_provider(apple)},
      {"Google Ads token request in its retry wait", google.server, "/token", busy_for_a_minute,
       google_ads_provider(google)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.server.on("POST", c.path, {c.reply});
    // Counted per case, because the two Apple Ads cases share one server whose request log keeps
    // growing.
    const std::size_t asked_before = c.server.requests().size();
    std::stop_source stop;
    const StopOnceAsked stopper(c.server, asked_before + 1, stop);

    const auto started = std::chrono::steady_clock::now();
    const auto outcome = c.provider->fetch(
        {{quor_core::Store::Apple, "us"}, {"camera"}, std::nullopt, stop.get_token()});
    const auto took = std::chrono::steady_clock::now() - started;

    // A stop is reported as Cancelled with the text "stopped" after exactly one request, so no
    // retry follows it. The status still equals a default ProviderStatus.
    ASSERT_FALSE(outcome);
    EXPECT_TRUE(outcome.error().is<PopularityError::Cancelled>());
    EXPECT_EQ(outcome.error().message(), "stopped");
    EXPECT_EQ(c.server.requests().size(), asked_before + 1);
    EXPECT_EQ(c.provider->status(), ProviderStatus{});
    // Far below the sixty-second and ten-minute waits, so an ignored stop shows up here.
    EXPECT_LT(took, 10s);
  }
}

}  // namespace
}  // namespace popularity
