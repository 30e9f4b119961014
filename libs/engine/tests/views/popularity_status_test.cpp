/*
 * Tests popularity_status, which reports a row for each popularity source: whether it is
 * connected, under which account, when it was last fetched, its error and the markets it does not
 * serve. A row combines the registered provider's own answer with the stored account status, and
 * the imported source is described by the stored import. The fixture reopens the engine with fake
 * providers and stores accounts and imports under the fixture clock. Rows are then compared field
 * by field or in their JSON form, and a time budget leaves out providers that have not answered.
 */
#include "engine/views/popularity_status.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "libs/engine/tests/engine_fixture.h"
#include "libs/engine/tests/fake_popularity_provider.h"
#include "storage/repos/imports.h"
#include "storage/repos/popularity.h"

namespace engine::views {
namespace {

namespace repos = storage::repos;
using popularity::ProviderStatus;
using quor_core::PopularitySource;
using testing::FakePopularityProvider;

// Helpers write straight to the database under its lock; a failed ASSERT inside one returns only
// from that helper, so the test itself goes on.
class PopularityStatus : public testing::EngineTest {
 protected:
  // Registers the providers as the engine's fixed sources.
  void register_providers(std::vector<std::shared_ptr<FakePopularityProvider>> providers) {
    // The engine is opened afresh from a config that lists these providers in the given order.
    EngineConfig config;
    for (auto& provider : providers) config.popularity_providers.push_back(provider);
    open_engine(std::move(config));
  }

  void add_account(PopularitySource source, std::optional<std::string> identity,
                   const std::string& status) {
    auto lock = engine_->db().lock();
    // The account holds a label, a reference and the optional identity, which the row reports as
    // its account.
    ASSERT_TRUE(repos::upsert_popularity_account(
        **lock, source, {"label", "popularity.ref", std::move(identity)}, clock_->now()));
    // A status such as "error: forbidden: no access" becomes the row's error and disconnects it,
    // while "ok" keeps it connected.
    ASSERT_TRUE(repos::set_popularity_account_status(**lock, source, status, clock_->now()));
  }

  void add_import(const std::string& path) {
    auto lock = engine_->db().lock();
    // The import's path and time are what the imported source reports as its account and its last
    // fetch.
    ASSERT_TRUE(repos::insert_import(**lock, quor_core::ImportFormat::Csv, path, std::nullopt,
                                     clock_->now()));
  }

  // Shared, so a test can keep a handle on a fake and set it up further, as the slow one needs.
  static std::shared_ptr<FakePopularityProvider> provider(PopularitySource source,
                                                          ProviderStatus status) {
    auto fake = std::make_shared<FakePopularityProvider>(source);
    fake->status_answer = std::move(status);
    return fake;
  }
};

TEST_F(PopularityStatus,
       AStoredErrorOutweighsTheProviderAndTheImportNamesAndDatesTheImportedSource) {
  register_providers(
      {provider(PopularitySource::AppleAds, {ProviderStatus::Connected{"Apple Ads"}}),
       provider(PopularitySource::GoogleAdsPlanner,
                {ProviderStatus::Failing{"network error: refused"}})});
  // The stored error outweighs the provider's Connected answer.
  add_account(PopularitySource::AppleAds, "ad account 7", "error: forbidden: no access");
  add_import("/home/me/scores.csv");

  const auto statuses = popularity_status(*engine_);
  ASSERT_TRUE(statuses) << statuses.error().message;
  // AppleAds takes its last fetch time from the stored status, while GoogleAdsPlanner, which has
  // no account, reports only the provider's failure.
  EXPECT_EQ(*statuses, (std::vector<PopularitySourceStatus>{
                           {.source = PopularitySource::AppleAds,
                            .connected = false,
                            .account = "ad account 7",
                            .last_fetched_at = clock_->now(),
                            .error = "error: forbidden: no access"},
                           {.source = PopularitySource::GoogleAdsPlanner,
                            .connected = false,
                            .error = "network error: refused"},
                           // Updated when the file was imported.
                           {.source = PopularitySource::Imported,
                            .connected = true,
                            .account = "/home/me/scores.csv",
                            .last_fetched_at = clock_->now()},
                       }));
}

TEST_F(PopularityStatus, AHealthyAccountIsConnectedUnderItsIdentityWithItsTestTime) {
  register_providers(
      {provider(PopularitySource::AppleAds, {ProviderStatus::Connected{"Apple Ads"}})});
  add_account(PopularitySource::AppleAds, "ad account 7", "ok");
  add_import("/home/me/scores.csv");  // named only for the imported source

  const nlohmann::json rows = popularity_status_to_value(popularity_status(*engine_).value());
  // The label comes from the source rather than the provider's name "Apple Ads", and the clock
  // time is written as UTC text.
  EXPECT_EQ(rows[0], nlohmann::json::parse(R"(
      {"source": "apple_ads", "store": "apple", "label": "Apple Ads popularity",
       "connected": true, "account": "ad account 7",
       "lastFetchedAt": "2023-11-14T22:13:20Z", "error": null, "unservedMarkets": []})"));
  // The row after the Apple Ads one is not connected here.
  EXPECT_EQ(rows[1]["connected"], false);
}

TEST_F(PopularityStatus, MarketsASourceDoesNotServeAreNamedUntilARebuild) {
  register_providers(
      {provider(PopularitySource::AppleAds, {ProviderStatus::Connected{"Apple Ads"}})});
  using quor_core::Market;
  using quor_core::Store;
  // Two refusals for the same market list it only once, in the order the markets were first noted.
  engine_->popularity().note_market_answer(PopularitySource::AppleAds, {Store::Google, "us"},
                                           false);
  engine_->popularity().note_market_answer(PopularitySource::AppleAds, {Store::Google, "us"},
                                           false);
  engine_->popularity().note_market_answer(PopularitySource::AppleAds, {Store::Apple, "ve"}, false);

  const auto statuses = popularity_status(*engine_).value();
  EXPECT_EQ(statuses[0].unserved_markets,
            (std::vector<Market>{{Store::Google, "us"}, {Store::Apple, "ve"}}));
  EXPECT_TRUE(statuses[1].unserved_markets.empty());
  EXPECT_EQ(popularity_status_to_value(statuses)[0]["unservedMarkets"], nlohmann::json::parse(R"(
      [{"store": "google", "country": "us"}, {"store": "apple", "country": "ve"}])"));

  // New credentials bring new providers, which start without the list.
  auto& registry = engine_->popularity();
  registry.install(registry.begin_rebuild(), registry.snapshot());
  EXPECT_TRUE(popularity_status(*engine_).value()[0].unserved_markets.empty());
}

TEST_F(PopularityStatus, ProvidersTooSlowForTheBudgetAreLeftOutAltogether) {
  std::promise<void> release;
  auto slow = provider(PopularitySource::GoogleAdsPlanner,
                       {ProviderStatus::Failing{"network error: refused"}});
  // The slow fake holds back its status answer until release is set.
  slow->status_held = release.get_future().share();
  register_providers(
      {provider(PopularitySource::AppleAds, {ProviderStatus::NotConnected{"forbidden: x"}}), slow});
  add_account(PopularitySource::AppleAds, "ad account 7", "ok");

  // A 20 ms budget runs out while the slow provider is still waiting.
  const auto statuses = popularity_status(*engine_, std::chrono::milliseconds(20));
  // Released after the call returns, so the waiting fake can finish.
  release.set_value();
  ASSERT_TRUE(statuses);
  // Judged on its row alone: the provider's refusal collected before the
  // budget ran out is dropped with the rest.
  EXPECT_TRUE((*statuses)[0].connected);
  EXPECT_EQ((*statuses)[0].error, std::nullopt);
  // The row left out keeps only its source, with every other member at its default.
  EXPECT_EQ((*statuses)[1], (PopularitySourceStatus{.source = PopularitySource::GoogleAdsPlanner}));
}

}  // namespace
}  // namespace engine::views
