// Popularity sources connected and fetched through the bridge alone, with
// the advertising platforms' token endpoints and APIs played by fake
// servers.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "libs/engine/tests/bridge_client.h"
#include "libs/popularity/tests/apple_ads_keys.h"
#include "tests/fakes/fake_server.h"
#include "tests/fakes/temp_dir.h"
#include "tools/engine-host/tests/host_process.h"

namespace engine_host {
namespace {

using engine::testing::BridgeClient;
using nlohmann::json;

// The customer id in this path is the customerId passed at connect time with its dashes removed;
// the Google Ads test checks that its last request went here.
constexpr std::string_view kPlannerPath =
    "/v26/customers/1234567890:generateKeywordHistoricalMetrics";
constexpr std::string_view kAppleTokenPath = "/auth/oauth2/token";
// This path sits under /v1, which is the URL handed to the host as the Apple Ads API base, on the
// same fake server as the token path.
constexpr std::string_view kApplePopularityPath = "/v1/insights/apps/search-term-popularity/query";

fakes::Reply json_reply(const json& body) {
  return {200, body.dump(), {{"Content-Type", "application/json"}}};
}

// A failed call is reported but does not stop the test. A reply with no result yields JSON null,
// which is also what connect and fetch are expected to return.
json road_call(BridgeClient& client, std::string_view method, const json& params = nullptr) {
  const json reply = client.call(method, params);
  EXPECT_FALSE(reply.contains("error")) << method << ": " << reply.dump();
  return reply.value("result", json());
}

// The US popularity of each keyword of the board, by label.
std::map<std::string, json> us_popularity(const json& board) {
  // Rows are keyed by label, so a label found in more than one section keeps the popularity of the
  // last row read.
  std::map<std::string, json> popularity;
  for (const json& section : board["sections"]) {
    for (const json& row : section["rows"]) {
      popularity[row["label"]] = row["cells"]["us"]["popularity"];
    }
  }
  return popularity;
}

class PopularityRoad : public ::testing::Test {
 protected:
  // An App Store project "1" tracking "sleep" and "white noise" in us.
  void seed_project() {
    // The size check expects one entry back per tracked phrase.
    ASSERT_EQ(testing::seed_tracked_project(data_.path(), "Sleep", "123", "us", {"us"},
                                            {"sleep", "white noise"})
                  .size(),
              2u);
  }

  // Starts a host on the seeded data folder, connects the source through
  // its bridge, checks that the status shows it connected, fetches the
  // project's popularity and returns the board's.
  std::map<std::string, json> connect_and_fetch(const json& credentials, std::size_t status_row) {
    seed_project();
    // Both advertising platforms point at the one fake server, so its request log holds the
    // traffic of whichever source is being tested.
    std::vector<std::string> args = {"--data-dir",
                                     data_.path().string(),
                                     "--apple-ads-token-url",
                                     platform_.url(kAppleTokenPath),
                                     "--apple-ads-api-base",
                                     platform_.url("/v1"),
                                     "--google-ads-token-url",
                                     platform_.url("/token"),
                                     "--google-ads-api-base",
                                     platform_.base_url()};
    testing::HostProcess host(std::move(args), runtime_.path());
    // The host's first output line is JSON naming the bridge socket and a file holding the auth
    // token. Without that line, the empty map returned makes the caller's size assertion fail.
    const auto line = host.read_line();
    EXPECT_TRUE(line) << "no endpoint line";
    if (!line) return {};
    const json endpoint = json::parse(*line);
    std::map<std::string, json> popularity;
    {
      BridgeClient client(endpoint["socket"].get<std::string>());
      const std::string token = testing::read_file(endpoint["tokenFile"].get<std::string>());
      // The bridge is authenticated with the token read from that file before any other call is
      // made.
      EXPECT_EQ(client.call("auth", {{"token", token}})["result"]["ok"], true);
      EXPECT_EQ(road_call(client, "popularity.connect",
                          {{"source", credentials["source"]}, {"credentials", credentials}}),
                nullptr);
      // status_row indexes the popularity_status array: the tests pass 0 for apple_ads and 1 for
      // google_ads_planner.
      const json status = road_call(client, "popularity_status")[status_row];
      EXPECT_EQ(status["source"], credentials["source"]);
      EXPECT_EQ(status["connected"], true) << status.dump();

      EXPECT_EQ(road_call(client, "popularity.fetch", {{"projectId", "1"}}), nullptr);
      // fetch returns null at once, so waiting until idle, for up to 60 seconds, is what lets the
      // board show the fetched values.
      EXPECT_EQ(road_call(client, "wait", {{"timeoutMs", 60000}})["idle"], true);
      popularity = us_popularity(road_call(client, "get_board", {{"projectId", "1"}}));
    }
    // The inner scope ends the bridge connection first. Closing stdin then lets the host stop, and
    // a clean stop must report exit status 0.
    host.close_stdin();
    EXPECT_EQ(host.exit_status(), 0);
    return popularity;
  }

  fakes::FakeServer platform_;
  fakes::TempDir data_;
  fakes::TempDir runtime_;
};

TEST_F(PopularityRoad, AConnectedGoogleAdsAccountFillsTheBoardsPopularity) {
  // The access token handed out here is the bearer value the planner request must carry, which is
  // checked at the end of the test.
  platform_.on("POST", "/token",
               {json_reply({{"access_token", "ya29.fake"}, {"expires_in", 3599}})});
  // Every request gets the connection test's probe and the project's phrases.
  platform_.on(
      "POST", std::string(kPlannerPath),
      {json_reply(
          {{"results",
            {{{"text", "weather"}, {"keywordMetrics", {{"avgMonthlySearches", "1000000"}}}},
             {{"text", "white noise"}, {"keywordMetrics", {{"avgMonthlySearches", "10000"}}}},
             {{"text", "sleep"}, {"keywordMetrics", {{"avgMonthlySearches", 100}}}}}}})});

  const auto popularity = connect_and_fetch({{"source", "google_ads_planner"},
                                             {"developerToken", "dev-token-1"},
                                             {"customerId", "123-456-7890"},
                                             {"refreshToken", "refresh-1"},
                                             {"oauthClientId", "client-1"},
                                             {"oauthClientSecret", "secret-1"}},
                                            1);
  // Only the two tracked phrases reach the board; the probe phrase in the same planner reply does
  // not.
  ASSERT_EQ(popularity.size(), 2u);
  EXPECT_EQ(popularity.at("white noise")["source"], "google_ads_planner");
  // avgMonthlySearches arrives as the string "10000" for one phrase and as the number 100 for the
  // other, and both come out as numeric raw values.
  EXPECT_EQ(popularity.at("white noise")["raw"], 10000);
  EXPECT_EQ(popularity.at("sleep")["raw"], 100);
  // Only the order of the scores is fixed here: 10000 monthly searches must score above 100.
  EXPECT_GT(popularity.at("white noise")["score"], popularity.at("sleep")["score"]);

  const auto requests = platform_.requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().path, kPlannerPath);
  EXPECT_EQ(requests.back().header("developer-token"), "dev-token-1");
  EXPECT_EQ(requests.back().header("authorization"), "Bearer ya29.fake");
}

TEST_F(PopularityRoad, AConnectedAppleAdsAccountFillsTheBoardsPopularity) {
  platform_.on("POST", std::string(kAppleTokenPath),
               {json_reply({{"access_token", "apple-token-1"}, {"expires_in", 3600}})});
  // The account id 42 matches the orgId given with the credentials, and the popularity request
  // must name that account in its x-ap-context header.
  platform_.on("GET", "/v1/acls",
               {json_reply({{"result",
                             {{"acls",
                               {{{"adAccount", {{"id", 42}, {"name", "Sleep Inc"}}},
                                 {"roles", {"Read Only"}}}}}}}})});
  platform_.on("POST", std::string(kApplePopularityPath),
               {json_reply(json::parse(R"({"result":{"rows":[
      {"searchTerm":"sleep","countryOrRegion":"US","week":"2024-05-05",
       "searchPopularity1to100":80,"searchPopularity1to5":5},
      {"searchTerm":"white noise","countryOrRegion":"US","week":"2024-05-05",
       "searchPopularity1to100":35,"searchPopularity1to5":2}]}})"))});

  const auto popularity =
      connect_and_fetch({{"source", "apple_ads"},
                         {"clientId", "SEARCHADS.client-1"},
                         {"teamId", "SEARCHADS.team-1"},
                         {"keyId", "key-1"},
                         {"privateKeyPem", popularity::apple_ads::test_keys::kRfcKeySec1Pem},
                         {"orgId", "42"}},
                        0);
  ASSERT_EQ(popularity.size(), 2u);
  EXPECT_EQ(popularity.at("sleep")["source"], "apple_ads");
  // Apple Ads scores are the searchPopularity1to100 values taken as they are: 80 and 35.
  EXPECT_EQ(popularity.at("sleep")["score"], 80);
  EXPECT_EQ(popularity.at("white noise")["score"], 35);

  const auto requests = platform_.requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().path, kApplePopularityPath);
  EXPECT_EQ(requests.back().header("x-ap-context"), "adAccountId=42");
}

}  // namespace
}  // namespace engine_host
