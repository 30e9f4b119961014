/*
 * Tests the popularity fetch job from end to end. The fixture's source() adds fake providers to
 * config_, and start() then restarts the engine and adds a project. Tests either call the job body
 * through run(), which returns its result to compare against, or queue it on the fixture's pump
 * and read engine events and job rows. The checks cover scores stored per source and the progress
 * reported per country. They also cover markets recorded as unserved, filtering by named markets,
 * stopping a held request, and the error shown when no source exists.
 */
#include "engine/workflows/popularity_fetch_job.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/jobs/stop_job.h"
#include "engine/workflows/run_job_task.h"
#include "libs/engine/tests/fake_popularity_provider.h"
#include "libs/engine/tests/jobs_fixture.h"
#include "libs/popularity/tests/apple_ads_keys.h"
#include "libs/popularity/tests/apple_ads_servers.h"
#include "storage/repos/popularity.h"
#include "tests/fakes/fake_server.h"

namespace engine::jobs::testing {
namespace {

namespace repos = storage::repos;
using engine::testing::FakePopularityProvider;
using popularity::PopularityError;
using quor_core::PopularitySource;

class PopularityFetchJob : public JobsTest {
 protected:
  // Each call appends one more fake in call order. The returned pointer lets a test read the
  // fake's requests or swap its failure between runs.
  std::shared_ptr<FakePopularityProvider> source(PopularitySource kind,
                                                 std::optional<PopularityError> failure = {}) {
    auto fake = std::make_shared<FakePopularityProvider>(kind);
    fake->failure = std::move(failure);
    config_.popularity_providers.push_back(fake);
    return fake;
  }

  // After the sources are set up: a project tracking "sleep" in us and de
  // and "white noise" in us.
  std::int64_t start() {
    restart();
    // Phrases are given as (country, phrase) pairs: "us" gets two and "de" gets one, so a full
    // fetch covers two markets and three tracked pairs.
    return add_project({"us", "de"}, {{"us", "sleep"}, {"de", "schlaf"}, {"us", "white noise"}});
  }

  // The job body on a context of no job row.
  std::expected<void, ApiError> run(task::Popularity task) {
    // A default JobCtx with id 0. run() hands back the workflow's std::expected unchanged, so
    // tests compare it with std::unexpected values.
    const JobCtx ctx(engine_, {}, 0);
    return workflows::run_job_task(ctx, task, *engine_->asset_bundle());
  }

  std::vector<repos::PopularityScore> stored(PopularitySource kind) {
    auto lock = engine_->db().lock();
    // .value() fails the test when the repository read fails, rather than yielding an empty list.
    return repos::popularity_by_source(**lock, kind).value();
  }
};

TEST_F(PopularityFetchJob, ScoresOfEveryMarketAreStoredAndTheProgressNamesEachCountry) {
  auto apple = source(PopularitySource::AppleAds);
  // One source failing does not fail the job, because the other one still answers and stores
  // scores.
  source(PopularitySource::GoogleAdsPlanner, PopularityError::AuthFailed{"invalid_grant"});
  const std::int64_t project = start();
  start_pump(workflows::run_job_task);
  // std::nullopt asks for every market of the project.
  const std::int64_t job = enqueue(task::Popularity{project, std::nullopt}).id;
  // The reports of the running job, each once, until it ends.
  std::vector<nlohmann::json> progress;
  nlohmann::json ended;
  // Returning false keeps waiting. Events of other jobs and the job's queued state are skipped,
  // and the first status other than "running" ends the wait.
  await_event([&](const EngineEvent& event) {
    const auto* update = std::get_if<JobProgress>(&event);
    if (!update || (*update->job)["id"] != std::to_string(job)) return false;
    const nlohmann::json& view = *update->job;
    if (view["status"] == "queued") return false;
    const nlohmann::json report = {view["done"], view["total"], view["message"]};
    if (view["status"] != "running") {
      ended = view;
      return true;
    }
    // The same view can be announced more than once, so only changes are kept.
    if (progress.empty() || progress.back() != report) progress.push_back(report);
    return false;
  });
  EXPECT_EQ(ended["status"], "done") << ended.dump();
  // Markets run "de" then "us". done counts 0, 1, 2 of total 2, each message names the market
  // about to be fetched in capitals, and the final report has no message. Only the last three
  // reports are compared, since earlier ones may come first.
  const std::vector<nlohmann::json> reports = {{0, 2, "DE"}, {1, 2, "US"}, {2, 2, nullptr}};
  ASSERT_GE(progress.size(), reports.size());
  EXPECT_EQ(std::vector(progress.end() - 3, progress.end()), reports)
      << nlohmann::json(progress).dump();

  const auto requests = apple->requests();
  // Two requests, one per market. The "us" request carries both of its phrases.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].market, (quor_core::Market{quor_core::Store::Apple, "de"}));
  EXPECT_EQ(requests[1].phrases, (std::vector<std::string>{"sleep", "white noise"}));
  // Three scores, one per tracked pair: sleep/us, schlaf/de and white noise/us.
  EXPECT_EQ(stored(PopularitySource::AppleAds).size(), 3u);
}

TEST_F(PopularityFetchJob, FailsOnlyWhenEveryAnswerFailedAndNothingWasStored) {
  source(PopularitySource::AppleAds, PopularityError::AuthFailed{"invalid_client"});
  const std::int64_t project = start();
  // With the only source failing and nothing stored, the job fails. The message is the source id,
  // then the error text, then the detail.
  EXPECT_EQ(run({project, std::nullopt}),
            std::unexpected(ApiError(ErrorCode::PopularityError,
                                     "apple_ads: authentication failed: invalid_client")));
}

TEST_F(PopularityFetchJob, ASourceThatDoesNotServeAMarketIsNoFailureAndItsStatusNamesTheMarket) {
  auto google =
      source(PopularitySource::GoogleAdsPlanner, PopularityError::Unsupported{"Google Play only"});
  const std::int64_t project = start();
  // An Unsupported answer counts as success even though nothing is stored.
  EXPECT_TRUE(run({project, std::nullopt}));
  EXPECT_TRUE(stored(PopularitySource::GoogleAdsPlanner).empty());
  using quor_core::Market;
  using quor_core::Store;
  // Both project markets are listed as unserved, "de" before "us".
  EXPECT_EQ(engine_->popularity().unserved_markets(PopularitySource::GoogleAdsPlanner),
            (std::vector<Market>{{Store::Apple, "de"}, {Store::Apple, "us"}}));

  // Asked again, a market it now serves leaves the list; one whose answer
  // says nothing of serving it (a network failure) stays.
  google->failure = std::nullopt;
  // The "us" market now answers, so it leaves the list.
  ASSERT_TRUE(run({project, std::vector<std::string>{"us"}}));
  google->failure = PopularityError::Network{"refused"};
  // A network failure with nothing stored fails the run, but "de" stays on the list.
  EXPECT_FALSE(run({project, std::vector<std::string>{"de"}}));
  EXPECT_EQ(engine_->popularity().unserved_markets(PopularitySource::GoogleAdsPlanner),
            (std::vector<Market>{{Store::Apple, "de"}}));
}

TEST_F(PopularityFetchJob, OnlyTheNamedMarketsAreAsked) {
  auto apple = source(PopularitySource::AppleAds);
  const std::int64_t project = start();
  // "US" repeats "us" and "fr" is not a project market, so only one request is made.
  ASSERT_TRUE(run({project, std::vector<std::string>{"us", "US", "fr"}}));
  ASSERT_EQ(apple->requests().size(), 1u);
  EXPECT_EQ(apple->requests()[0].market.country, "us");
  // A run whose only market is outside the project asks nothing and still succeeds.
  ASSERT_TRUE(run({project, std::vector<std::string>{"fr"}}));
  EXPECT_EQ(apple->requests().size(), 1u);
}

// Apple Ads connected for real, its API holding the query for ten minutes:
// stopping the job ends the request in flight, and the job as stopped, not
// as a network failure of the source.
TEST_F(PopularityFetchJob, AStopEndsARequestThePlatformHoldsAndTheJobAsStopped) {
  namespace keys = popularity::apple_ads::test_keys;
  const popularity::google_ads::NoProxyForFakes no_proxy;
  fakes::FakeServer token;
  fakes::FakeServer api;
  token.on("POST", std::string(keys::kTokenPath), {{200, keys::token_reply("token-1")}});
  // The query endpoint replies only after ten minutes, so the job's request is still pending when
  // the stop arrives.
  api.on("POST", std::string(keys::kQueryPath), {{200, "{}", {}, std::chrono::minutes(10)}});
  // Points Apple Ads at the two fake servers before start() restarts the engine.
  config_.apple_ads_endpoints = AdPlatformEndpoints{token.url(keys::kTokenPath), api.url("/v1")};
  const std::int64_t project = start();
  // Connecting with these credentials makes the engine use the real Apple Ads client against the
  // fakes.
  ASSERT_TRUE(dispatch(api::PopularityConnect{
      .source = PopularitySource::AppleAds,
      .credentials = api::AppleAdsCredentials{.client_id = "SEARCHADS.client-1",
                                              .team_id = "SEARCHADS.team-1",
                                              .key_id = "key-1",
                                              .private_key_pem = std::string(keys::kRfcKeySec1Pem),
                                              .org_id = "42"}}));
  start_pump(workflows::run_job_task);
  const std::int64_t job = enqueue(task::Popularity{project, std::vector<std::string>{"us"}}).id;
  // Polls every 10 ms, up to kPatience, until the fake API has received the query. This ensures
  // the stop lands mid-request.
  const auto give_up = std::chrono::steady_clock::now() + kPatience;
  while (api.requests().empty() && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(api.requests().size(), 1u);

  // The provider's status is taken before the stop, to show afterwards that stopping did not mark
  // the source as failing.
  const popularity::ProviderHandle source = engine_->popularity().snapshot().at(0);
  const popularity::ProviderStatus status_before = source->status();

  ASSERT_TRUE(stop_job(*engine_, std::to_string(job)));
  // Within the fixture's patience, far below the ten minutes.
  EXPECT_EQ(await_job_event(job, "stopped")["error"], nullptr);
  EXPECT_EQ(this->job(job).state, repos::JobState::Cancelled);
  // Still one request: the stop did not cause a retry.
  EXPECT_EQ(api.requests().size(), 1u);
  EXPECT_EQ(source->status(), status_before);
}

TEST_F(PopularityFetchJob, WithoutAnySourceTheUserIsToldToConnectOne) {
  const std::int64_t project = start();
  // No providers at all gives an invalid-input error that tells the user what to connect.
  EXPECT_EQ(run({project, std::nullopt}),
            std::unexpected(ApiError::invalid_input(
                "Connect Apple Ads or Google Ads (or import a file) first.")));
}

}  // namespace
}  // namespace engine::jobs::testing
