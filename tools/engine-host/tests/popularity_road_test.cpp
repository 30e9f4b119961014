// A popularity source connected and fetched through the bridge alone, with
// Google's token endpoint and keyword planner played by a fake server.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "libs/engine/tests/bridge_client.h"
#include "quor-core/clock.h"
#include "storage/db.h"
#include "storage/repos/keywords.h"
#include "storage/repos/project_markets.h"
#include "storage/repos/projects.h"
#include "storage/repos/terms.h"
#include "tests/fakes/fake_server.h"
#include "tests/fakes/temp_dir.h"
#include "tools/engine-host/tests/host_process.h"

namespace engine_host {
namespace {

using engine::testing::BridgeClient;
using nlohmann::json;
namespace repos = storage::repos;

constexpr std::string_view kPlannerPath =
    "/v26/customers/1234567890:generateKeywordHistoricalMetrics";

// The planner's answer to every request: the connection test's probe and
// the project's phrases (a phrase the request lacks is not scored).
fakes::Reply planner_answer() {
  const json results = {
      {"results",
       {{{"text", "weather"}, {"keywordMetrics", {{"avgMonthlySearches", "1000000"}}}},
        {{"text", "white noise"}, {"keywordMetrics", {{"avgMonthlySearches", "10000"}}}},
        {{"text", "sleep"}, {"keywordMetrics", {{"avgMonthlySearches", 100}}}}}}};
  return {200, results.dump(), {{"Content-Type", "application/json"}}};
}

json popularity_call(BridgeClient& client, std::string_view method, const json& params = nullptr) {
  const json reply = client.call(method, params);
  EXPECT_FALSE(reply.contains("error")) << method << ": " << reply.dump();
  return reply.value("result", json());
}

// The US popularity of each keyword of the board, by label.
std::map<std::string, json> us_popularity(const json& board) {
  std::map<std::string, json> popularity;
  for (const json& section : board["sections"]) {
    for (const json& row : section["rows"])
      popularity[row["label"]] = row["cells"]["us"]["popularity"];
  }
  return popularity;
}

class PopularityRoad : public ::testing::Test {
 protected:
  PopularityRoad() {
    google_.on("POST", "/token",
               {{200,
                 R"({"access_token":"ya29.fake","expires_in":3599})",
                 {{"Content-Type", "application/json"}}}});
    google_.on("POST", std::string(kPlannerPath), {planner_answer()});
  }

  // An App Store project "1" tracking "sleep" and "white noise" in us.
  void seed_project() {
    auto db = storage::open_database(storage::database_file(data_.path()));
    ASSERT_TRUE(db) << db.error().message();
    auto conn = db->lock().value();
    const auto now = quor_core::SystemClock::instance().now();
    const auto project = repos::insert_project(
        *conn,
        repos::NewProject(quor_core::Store::Apple, repos::ProjectKind::Mine, "Sleep", "us")
            .with_store_app_id("123"),
        now);
    ASSERT_TRUE(project);
    ASSERT_TRUE(repos::replace_project_markets(*conn, project->id, std::vector<std::string>{"us"}));
    for (const char* label : {"sleep", "white noise"}) {
      const auto keyword =
          repos::insert_keyword(*conn, project->id, label, repos::KeywordSource::Manual,
                                quor_core::KeywordSection::Listing, now);
      ASSERT_TRUE(keyword);
      ASSERT_TRUE(
          repos::upsert_term(*conn, keyword->id, "us", label, repos::TermSource::Manual, now));
    }
  }

  std::vector<std::string> args() const {
    return {"--data-dir",          data_.path().string(),   "--google-ads-token-url",
            google_.url("/token"), "--google-ads-api-base", google_.base_url()};
  }

  fakes::FakeServer google_;
  fakes::TempDir data_;
  fakes::TempDir runtime_;
};

TEST_F(PopularityRoad, AConnectedGoogleAdsAccountFillsTheBoardsPopularity) {
  seed_project();
  testing::HostProcess host(args(), runtime_.path());
  const auto line = host.read_line();
  ASSERT_TRUE(line) << "no endpoint line";
  const json endpoint = json::parse(*line);
  BridgeClient client(endpoint["socket"].get<std::string>());
  ASSERT_EQ(client.call("auth",
                        {{"token", testing::read_file(
                                       endpoint["tokenFile"].get<std::string>())}})["result"]["ok"],
            true);

  const json credentials = {{"source", "google_ads_planner"}, {"developerToken", "dev-token-1"},
                            {"customerId", "123-456-7890"},   {"refreshToken", "refresh-1"},
                            {"oauthClientId", "client-1"},    {"oauthClientSecret", "secret-1"}};
  EXPECT_EQ(popularity_call(client, "popularity.connect",
                            {{"source", "google_ads_planner"}, {"credentials", credentials}}),
            nullptr);
  const json status = popularity_call(client, "popularity_status")[1];
  EXPECT_EQ(status["source"], "google_ads_planner");
  EXPECT_EQ(status["connected"], true) << status.dump();

  EXPECT_EQ(popularity_call(client, "popularity.fetch", {{"projectId", "1"}}), nullptr);
  EXPECT_EQ(popularity_call(client, "wait", {{"timeoutMs", 60000}})["idle"], true);
  const auto popularity = us_popularity(popularity_call(client, "get_board", {{"projectId", "1"}}));
  ASSERT_EQ(popularity.size(), 2u);
  EXPECT_EQ(popularity.at("white noise")["source"], "google_ads_planner");
  EXPECT_EQ(popularity.at("white noise")["raw"], 10000);
  EXPECT_EQ(popularity.at("sleep")["raw"], 100);
  EXPECT_GT(popularity.at("white noise")["score"], popularity.at("sleep")["score"]);

  // The credentials went to Google only: its token and planner requests.
  const auto requests = google_.requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().path, kPlannerPath);
  EXPECT_EQ(requests.back().header("developer-token"), "dev-token-1");
  EXPECT_EQ(requests.back().header("authorization"), "Bearer ya29.fake");

  host.close_stdin();
  EXPECT_EQ(host.exit_status(), 0);
}

}  // namespace
}  // namespace engine_host
