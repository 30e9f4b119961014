/*
 * Tests how the engine builds its registry of popularity providers from three inputs: imported
 * scores, account rows whose secrets hold credentials, and providers given in EngineConfig. Tests
 * change the database or the secret store, then rebuild with reload_popularity_registry or
 * open_engine and read the providers back in registry order. The fixture hands one
 * BreakableSecretStorage to the engine as its secrets, so setting broken between rebuilds makes
 * every credential read fail. Further checks follow imported scores through fetch_from_providers
 * to a board cell, cover disconnecting, and show that a rebuild which began earlier cannot install
 * over a later one.
 */
#include "engine/workflows/popularity_sources.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/views/board.h"
#include "engine/views/popularity_status.h"
#include "libs/engine/tests/board_seed.h"
#include "popularity/import/popularity_csv.h"
#include "storage/repos/popularity.h"
#include "tests/fakes/log_capture.h"

namespace engine::workflows {
namespace {

using popularity::ProviderStatus;
using quor_core::PopularitySource;
using quor_core::Store;

// Used both as the planner account's secret reference and as the key of its stored credentials, so
// a rebuild can find them.
constexpr std::string_view kPlannerRef = "popularity000000000000000000000002";
// The source's status while the keyring fails as BreakableSecretStorage does.
constexpr std::string_view kKeyringLocked =
    "Could not read the saved credentials: the system keyring could not be reached (keyring "
    "locked). Unlock the keyring, then restart Vantorium or connect this source again.";

// The in-memory secret storage, until it is told to fail as a locked keyring does.
class BreakableSecretStorage final : public platform::SecretStorage {
 public:
  std::expected<std::optional<std::string>, platform::SecretStorageError> get(
      std::string_view ref) override {
    // Only reads fail while broken. set and remove still pass through, so a test can write secrets
    // while reads are refused.
    if (broken) return std::unexpected(platform::SecretStorageError{"keyring locked"});
    return inner_.get(ref);
  }
  std::expected<void, platform::SecretStorageError> set(std::string_view ref,
                                                        std::string_view secret) override {
    return inner_.set(ref, secret);
  }
  std::expected<void, platform::SecretStorageError> remove(std::string_view ref) override {
    return inner_.remove(ref);
  }

  bool broken = false;

 private:
  // Holds secrets for the fixture's lifetime.
  platform::MemorySecretStorage inner_;
};

// Answers nothing; stands for a source the engine's configuration adds.
class FixedProvider final : public popularity::PopularityProvider {
 public:
  explicit FixedProvider(PopularitySource source) : source_(source) {}
  PopularitySource source() const override { return source_; }
  // Both return a default-constructed status, so these providers never report a connection or an
  // error.
  popularity::ProviderStatus status() const override { return {}; }
  popularity::ProviderStatus test() const override { return {}; }
  std::expected<popularity::FetchOutcome, popularity::PopularityError> fetch(
      const popularity::FetchRequest&) const override {
    return popularity::FetchOutcome{};
  }

 private:
  PopularitySource source_;
};

class PopularitySources : public testing::BoardSeed {
 protected:
  PopularitySources() {
    // Must come before open_engine so the engine reads its secrets through store_.
    secrets_ = store_;
    open_engine();
  }

  void import_file(std::string_view csv) {
    // Every imported score is parsed as belonging to the Apple "us" market.
    const auto parsed = popularity::parse_popularity_csv(*clock_, csv, Store::Apple, "us");
    ASSERT_TRUE(parsed) << parsed.error().message();
    auto lock = engine_->db().lock();
    // Writes scores directly. The registry is not rebuilt here, so callers reload it themselves.
    ASSERT_TRUE(storage::repos::upsert_popularity_scores(**lock, parsed->scores));
  }

  // Writes only the account row. The secret under ref is set separately, or left absent on
  // purpose.
  void connect(PopularitySource source, const std::string& ref) {
    auto lock = engine_->db().lock();
    ASSERT_TRUE(
        storage::repos::upsert_popularity_account(**lock, source, {"label", ref}, clock_->now()));
  }

  // A Google Ads account whose stored credentials build a planner.
  void connect_planner() {
    connect(PopularitySource::GoogleAdsPlanner, std::string(kPlannerRef));
    ASSERT_TRUE(store_->set(kPlannerRef,
                            R"({"source":"google_ads_planner","developerToken":"dev-1",)"
                            R"("customerId":"123-456-7890","refreshToken":"refresh-1",)"
                            R"("oauthClientId":"client-1","oauthClientSecret":"secret-1"})"));
  }

  std::vector<std::string_view> registered() const {
    std::vector<std::string_view> ids;
    // Provider ids in registry order: imported first, then the others.
    for (const auto& provider : engine_->popularity().snapshot()) ids.push_back(provider->id());
    return ids;
  }

  // The default initializer runs before the constructor body, so store_ exists when it is handed
  // to secrets_.
  std::shared_ptr<BreakableSecretStorage> store_ = std::make_shared<BreakableSecretStorage>();
};

TEST_F(PopularitySources, AnImportedFileReachesTheBoardThroughTheRegistry) {
  const auto project = add_project("me", {"us"});
  add_keyword(project, "sleep sounds", quor_core::KeywordSection::Listing,
              {{"us", "Sleep Sounds"}});
  // With no scores, no accounts and no configured providers, the registry is empty.
  EXPECT_TRUE(registered().empty());

  // Semicolon separator, with a double space in the phrase. Two rows give "2 imported keywords",
  // and "sleep  sounds" still matches "Sleep Sounds" below.
  import_file("Keyword;Popularity\nsleep  sounds;64\nrain;12\n");
  ASSERT_TRUE(reload_popularity_registry(*engine_));
  const auto providers = engine_->popularity().snapshot();
  ASSERT_EQ(providers.size(), 1u);
  EXPECT_EQ(
      providers[0]->status(),
      popularity::ProviderStatus{popularity::ProviderStatus::Connected{"2 imported keywords"}});

  // What the popularity fetch does for the project's phrases.
  const auto fetched = popularity::fetch_from_providers(
      providers, {.market = {Store::Apple, "us"}, .phrases = {"Sleep Sounds", "timer"}});
  ASSERT_EQ(fetched.size(), 1u);
  ASSERT_TRUE(fetched[0].result);
  // "Sleep Sounds" matches the imported phrase. "timer" is not in the file, so it is reported as
  // missing.
  EXPECT_EQ(fetched[0].result->missing, std::vector<std::string>{"timer"});
  {
    auto lock = engine_->db().lock();
    ASSERT_TRUE(storage::repos::upsert_popularity_scores(**lock, fetched[0].result->scores));
  }

  const auto board = views::get_board(*engine_, std::to_string(project));
  ASSERT_TRUE(board) << board.error().message;
  const auto& cell = board->sections.at(0).rows.at(0).cells.at("us");
  ASSERT_TRUE(cell.popularity);
  // The imported value 64 reaches the board cell, attributed to the Imported source.
  EXPECT_EQ(*cell.popularity, (views::CellPopularity{64, 64, PopularitySource::Imported}));
}

TEST_F(PopularitySources, RebuildSkipsAccountsItCannotUseAndAddsTheFixedProviders) {
  import_file("keyword,score\nrain,12\n");
  // The Apple account's secret is never set, and the planner's secret is not valid JSON. Neither
  // account gets a provider.
  connect(PopularitySource::AppleAds, "popularity000000000000000000000001");  // secret gone
  connect(PopularitySource::GoogleAdsPlanner, "popularity000000000000000000000002");
  ASSERT_TRUE(store_->set("popularity000000000000000000000002", "{not json"));

  EngineConfig config;
  config.popularity_providers = {std::make_shared<FixedProvider>(PopularitySource::AppleAds)};
  const fakes::LogCapture logs;
  // Reopening the engine runs the rebuild at startup with the configured FixedProvider.
  open_engine(std::move(config));
  // The configured provider follows the imported one.
  EXPECT_EQ(registered(), (std::vector<std::string_view>{"imported", "apple_ads"}));
  // Only the unparsable planner secret is logged under this message.
  EXPECT_EQ(logs.with_message("unreadable popularity credentials").size(), 1u);
}

TEST_F(PopularitySources, ACredentialStoreFailureLeavesTheSourceUnavailableUntilARebuildReadsIt) {
  import_file("keyword,score\nrain,12\n");
  connect_planner();
  store_->broken = true;

  const fakes::LogCapture logs;
  ASSERT_TRUE(reload_popularity_registry(*engine_));
  // The planner is still registered, at index 1 after the imported provider. It reports the
  // keyring failure instead of being skipped.
  EXPECT_EQ(registered(), (std::vector<std::string_view>{"imported", "google_ads_planner"}));
  EXPECT_EQ(engine_->popularity().snapshot().at(1)->status(),
            ProviderStatus{ProviderStatus::NotConnected{std::string(kKeyringLocked)}});
  EXPECT_EQ(logs.with_message("popularity credentials out of reach").size(), 1u);

  store_->broken = false;  // the keyring unlocked
  ASSERT_TRUE(reload_popularity_registry(*engine_));
  // After the keyring unlocks, the rebuilt planner has the default status.
  EXPECT_EQ(engine_->popularity().snapshot().at(1)->status(), ProviderStatus{});  // built, untested
}

TEST_F(PopularitySources, TheEngineStartsWithTheSourceUnavailableWhenTheKeyringFailsEveryRead) {
  const auto project = add_project("me", {"us"});
  connect_planner();
  store_->broken = true;

  // The engine still opens while every secret read fails.
  open_engine();
  ASSERT_NE(engine_, nullptr);
  const auto statuses = views::popularity_status(*engine_);
  ASSERT_TRUE(statuses) << statuses.error().message;
  // Entry 1 is the planner. It shows as not connected, with the keyring message as its error.
  EXPECT_EQ(views::popularity_status_to_value(*statuses).at(1),
            (nlohmann::json{{"source", "google_ads_planner"},
                            {"store", "google"},
                            {"label", "Google Ads (web search demand)"},
                            {"connected", false},
                            {"account", nullptr},
                            {"lastFetchedAt", nullptr},
                            {"error", kKeyringLocked},
                            {"unservedMarkets", nlohmann::json::array()}}));
  // A popularity fetch names the reason too.
  const auto fetched = popularity::fetch_from_providers(
      engine_->popularity().snapshot(), {.market = {Store::Google, "us"}, .phrases = {"rain"}});
  ASSERT_EQ(fetched.size(), 1u);
  ASSERT_FALSE(fetched[0].result);
  // The fetch error prefixes the same reason with "not configured: ".
  EXPECT_EQ(fetched[0].result.error().message(), "not configured: " + std::string(kKeyringLocked));
  const auto board = views::get_board(*engine_, std::to_string(project));
  // The board still loads despite the unavailable source.
  EXPECT_TRUE(board) << board.error().message;
}

TEST_F(PopularitySources, DisconnectingForgetsTheAccountItsSecretAndImportedScores) {
  import_file("keyword,score\nrain,12\n");
  connect(PopularitySource::AppleAds, "popularity000000000000000000000001");
  ASSERT_TRUE(store_->set("popularity000000000000000000000001", "{}"));
  ASSERT_TRUE(reload_popularity_registry(*engine_));
  // An "{}" secret yields no Apple provider; only the imported one is registered.
  ASSERT_EQ(registered(), std::vector<std::string_view>{"imported"});

  // No imported account row exists: the scores and the provider still go.
  ASSERT_TRUE(dispatch(api::PopularityDisconnect{.source = PopularitySource::Imported}));
  EXPECT_TRUE(registered().empty());
  ASSERT_TRUE(dispatch(api::PopularityDisconnect{.source = PopularitySource::AppleAds}));
  // Disconnecting Apple Ads also deletes its secret.
  EXPECT_EQ(store_->get("popularity000000000000000000000001").value(), std::nullopt);

  auto lock = engine_->db().lock();
  EXPECT_EQ(storage::repos::popularity_by_source(**lock, PopularitySource::Imported)->size(), 0u);
  EXPECT_EQ(storage::repos::list_popularity_accounts(**lock)->size(), 0u);
}

TEST(PopularityRegistry, ARebuildThatBeganEarlierCannotReplaceALaterOne) {
  PopularityRegistry registry;
  const auto earlier = registry.begin_rebuild();
  const auto later = registry.begin_rebuild();
  const popularity::ProviderList fresh = {
      std::make_shared<FixedProvider>(PopularitySource::Imported)};
  // Worked order: later installs fresh and succeeds. earlier then tries to install an empty list
  // and is refused, so the snapshot stays fresh.
  EXPECT_TRUE(registry.install(later, fresh));
  EXPECT_FALSE(registry.install(earlier, {}));
  EXPECT_EQ(registry.snapshot(), fresh);
}

}  // namespace
}  // namespace engine::workflows
