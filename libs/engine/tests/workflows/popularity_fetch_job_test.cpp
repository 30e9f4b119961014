#include "engine/workflows/popularity_fetch_job.h"

#include <gtest/gtest.h>

#include "engine/workflows/run_job_task.h"
#include "libs/engine/tests/fake_popularity_provider.h"
#include "libs/engine/tests/jobs_fixture.h"
#include "storage/repos/popularity.h"

namespace engine::jobs::testing {
namespace {

namespace repos = storage::repos;
using engine::testing::FakePopularityProvider;
using popularity::PopularityError;
using quor_core::PopularitySource;

class PopularityFetchJob : public JobsTest {
 protected:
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
    return add_project({"us", "de"}, {{"us", "sleep"}, {"de", "schlaf"}, {"us", "white noise"}});
  }

  // The job body on a context of no job row.
  std::expected<void, ApiError> run(task::Popularity task) {
    const JobCtx ctx(engine_, {}, 0);
    return workflows::run_job_task(ctx, task, *engine_->asset_bundle());
  }

  std::vector<repos::PopularityScore> stored(PopularitySource kind) {
    auto lock = engine_->db().lock();
    return repos::popularity_by_source(**lock, kind).value();
  }
};

TEST_F(PopularityFetchJob, ScoresOfEveryMarketAreStoredAndTheProgressNamesEachCountry) {
  auto apple = source(PopularitySource::AppleAds);
  source(PopularitySource::GoogleAdsPlanner, PopularityError::AuthFailed{"invalid_grant"});
  const std::int64_t project = start();
  start_pump(workflows::run_job_task);
  const std::int64_t job = enqueue(task::Popularity{project, std::nullopt}).id;
  // The reports of the running job, each once, until it ends.
  std::vector<nlohmann::json> progress;
  nlohmann::json ended;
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
    if (progress.empty() || progress.back() != report) progress.push_back(report);
    return false;
  });
  EXPECT_EQ(ended["status"], "done") << ended.dump();
  const std::vector<nlohmann::json> reports = {{0, 2, "DE"}, {1, 2, "US"}, {2, 2, nullptr}};
  ASSERT_GE(progress.size(), reports.size());
  EXPECT_EQ(std::vector(progress.end() - 3, progress.end()), reports)
      << nlohmann::json(progress).dump();

  const auto requests = apple->requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].market, (quor_core::Market{quor_core::Store::Apple, "de"}));
  EXPECT_EQ(requests[1].phrases, (std::vector<std::string>{"sleep", "white noise"}));
  EXPECT_EQ(stored(PopularitySource::AppleAds).size(), 3u);
}

TEST_F(PopularityFetchJob, FailsOnlyWhenEveryAnswerFailedAndNothingWasStored) {
  source(PopularitySource::AppleAds, PopularityError::AuthFailed{"invalid_client"});
  const std::int64_t project = start();
  EXPECT_EQ(run({project, std::nullopt}),
            std::unexpected(ApiError(ErrorCode::PopularityError,
                                     "apple_ads: authentication failed: invalid_client")));
}

TEST_F(PopularityFetchJob, ASourceThatDoesNotServeAMarketIsNoFailureAndItsStatusNamesTheMarket) {
  auto google =
      source(PopularitySource::GoogleAdsPlanner, PopularityError::Unsupported{"Google Play only"});
  const std::int64_t project = start();
  EXPECT_TRUE(run({project, std::nullopt}));
  EXPECT_TRUE(stored(PopularitySource::GoogleAdsPlanner).empty());
  using quor_core::Market;
  using quor_core::Store;
  EXPECT_EQ(engine_->popularity().unserved_markets(PopularitySource::GoogleAdsPlanner),
            (std::vector<Market>{{Store::Apple, "de"}, {Store::Apple, "us"}}));

  // Asked again, a market it now serves leaves the list; one whose answer
  // says nothing of serving it (a network failure) stays.
  google->failure = std::nullopt;
  ASSERT_TRUE(run({project, std::vector<std::string>{"us"}}));
  google->failure = PopularityError::Network{"refused"};
  EXPECT_FALSE(run({project, std::vector<std::string>{"de"}}));
  EXPECT_EQ(engine_->popularity().unserved_markets(PopularitySource::GoogleAdsPlanner),
            (std::vector<Market>{{Store::Apple, "de"}}));
}

TEST_F(PopularityFetchJob, OnlyTheNamedMarketsAreAsked) {
  auto apple = source(PopularitySource::AppleAds);
  const std::int64_t project = start();
  ASSERT_TRUE(run({project, std::vector<std::string>{"us", "US", "fr"}}));
  ASSERT_EQ(apple->requests().size(), 1u);
  EXPECT_EQ(apple->requests()[0].market.country, "us");
  ASSERT_TRUE(run({project, std::vector<std::string>{"fr"}}));
  EXPECT_EQ(apple->requests().size(), 1u);
}

TEST_F(PopularityFetchJob, WithoutAnySourceTheUserIsToldToConnectOne) {
  const std::int64_t project = start();
  EXPECT_EQ(run({project, std::nullopt}),
            std::unexpected(ApiError::invalid_input(
                "Connect Apple Ads or Google Ads (or import a file) first.")));
}

}  // namespace
}  // namespace engine::jobs::testing
