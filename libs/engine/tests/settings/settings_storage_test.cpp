/*
 * Tests loading and saving the settings record over a bare storage connection. load_settings
 * starts from defaults, reads the stored app.settings record, then lets the single keys override
 * their members. An unreadable record falls back to defaults and logs a warning naming the bad
 * member. save_settings merges the incoming JSON into the current settings and validates in a
 * fixed order; any refusal writes nothing. A successful save writes the record and seven single
 * keys, all stamped with one time, and setting_rows dumps the table so tests can compare the exact
 * stored text.
 */
#include "engine/settings/settings_storage.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "libs/storage/tests/storage_fixture.h"
#include "libs/storage/tests/test_sql.h"
#include "storage/repos/settings.h"

namespace engine::settings {
namespace {

using nlohmann::json;
using quor_core::CheckSchedule;
using storage::testing::LogCapture;
using storage::testing::ok;

namespace repos = storage::repos;

// A fixed instant, so every stored updated_at can be compared exactly.
const quor_core::TimePoint kNow = quor_core::from_unix_millis(1'700'000'123'456);

// Every row of the settings table: key to {value, updated_at}.
std::map<std::string, std::pair<std::string, std::int64_t>> setting_rows(
    storage::Connection& conn) {
  struct Row {
    std::string key;
    std::string value;
    std::int64_t updated_at = 0;
  };
  auto rows = storage::testing::test_sql(conn).query_all(
      "SELECT key, value, updated_at FROM settings",
      [](const storage::Row& row) -> std::expected<Row, storage::StorageError> {
        return Row{TRY(row.get<std::string>(0)), TRY(row.get<std::string>(1)),
                   TRY(row.get<std::int64_t>(2))};
      });
  std::map<std::string, std::pair<std::string, std::int64_t>> out;
  // Keys the result by setting name, giving the tests a sorted, order-independent view of the
  // table.
  for (Row& row : ok(std::move(rows))) out[row.key] = {row.value, row.updated_at};
  return out;
}

class SettingsStorageTest : public storage::testing::StorageTest {
 protected:
  // Writes raw JSON under a key, bypassing save_settings, so tests can set up rows that a save
  // would refuse or rewrite.
  void store(std::string_view key, const json& value) {
    ASSERT_TRUE(repos::write_setting(conn(), key, value, kNow));
  }
  std::expected<Settings, ApiError> save(std::string_view incoming) {
    // json::parse throws on malformed text; every input these tests pass is valid JSON.
    return save_settings(conn(), json::parse(incoming), kNow);
  }
  Settings load() {
    auto loaded = load_settings(conn());
    // On failure the expectation reports the error and defaults are returned, so the test can keep
    // comparing.
    EXPECT_TRUE(loaded) << loaded.error().message;
    return loaded ? *loaded : Settings{};
  }
};

TEST_F(SettingsStorageTest, AnEmptyDatabaseLoadsTheDefaults) {
  Settings expected;
  // With nothing stored, both stores get empty market lists and checks are off.
  expected.default_markets = {{"apple", {}}, {"google", {}}};
  EXPECT_EQ(load(), expected);
  EXPECT_EQ(load().check_schedule, CheckSchedule::Off);
}

TEST_F(SettingsStorageTest, TheSingleKeysWinOverTheStoredRecord) {
  // An older record: no theme, a member this version does not know.
  store(repos::kAppSettingsKey,
        json::parse(R"({"checkSchedule": "daily", "parallelApps": 3, "foo": 1,
                        "defaultMarkets": {"apple": ["fr"], "google": ["de"], "other": ["x"]}})"));
  store(repos::kCheckScheduleKey, "weekly");
  // Here the known stores take their lists only from their own keys: apple becomes us, and google
  // comes out empty even though the record says de, while the unknown store other keeps its list
  // from the record.
  store(repos::kAppleDefaultMarketsKey, json::parse(R"(["us"])"));

  const Settings loaded = load();
  EXPECT_EQ(loaded.check_schedule, CheckSchedule::Weekly);
  EXPECT_EQ(loaded.parallel_apps, 3u);
  EXPECT_EQ(loaded.theme, Theme::System);
  EXPECT_EQ(loaded.default_markets,
            (DefaultMarkets{{"apple", {"us"}}, {"google", {}}, {"other", {"x"}}}));

  // Saving an empty object rewrites the record from the loaded settings, which drops the unknown
  // member foo and the unknown store other.
  ASSERT_TRUE(save("{}"));
  const json stored = json::parse(setting_rows(conn())[std::string(repos::kAppSettingsKey)].first);
  EXPECT_FALSE(stored.contains("foo"));
  EXPECT_EQ(stored["defaultMarkets"], json::parse(R"({"apple": ["us"], "google": []})"));
}

TEST_F(SettingsStorageTest, AnUnreadableStoredRecordGivesTheDefaultsAndNamesTheMember) {
  store(repos::kAppSettingsKey,
        json::parse(R"({"aiBinaryPath": "/home/ann/claude", "theme": "blue", "onboarded": true})"));
  store(repos::kCheckScheduleKey, "daily");
  LogCapture logs;

  // One bad member discards the whole record, so onboarded and the binary path are lost too; the
  // schedule still comes from its own key.
  const Settings loaded = load();
  EXPECT_EQ(loaded.theme, Theme::System);
  EXPECT_FALSE(loaded.onboarded);
  EXPECT_EQ(loaded.ai_binary_path, std::nullopt);
  EXPECT_EQ(loaded.check_schedule, CheckSchedule::Daily);
  const auto warnings = logs.with_message("stored settings unreadable, defaults used");
  ASSERT_EQ(warnings.size(), 1u);
  // The warning names only the offending member and carries no value.
  EXPECT_EQ(warnings[0].fields, (decltype(warnings[0].fields){{"member", "theme"}}));
}

TEST_F(SettingsStorageTest, ASaveIsCheckedInOrderAndARefusedOneWritesNothing) {
  struct Case {
    std::string incoming;
    std::string error;
  };
  // Each case also holds a later invalid member, showing which check reports first. The order is:
  // shape, unknown top-level key (keys sorted, so apple before zebra), member types, the inherit
  // schedule, parallelApps, aiConcurrency, then Apple markets before Google. Unknown nested
  // members such as alerts.zebra are not reported.
  const std::vector<Case> cases = {
      {"[]", "settings must be an object"},
      {"null", "settings must be an object"},
      {R"({"zebra": 1, "apple": 2})", "unknown setting \"apple\""},
      {R"({"alerts": {"zebra": 1}, "theme": "blue", "parallelApps": 9})",
       "unknown variant `blue`, expected one of `system`, `light`, `dark`"},
      {R"({"alerts": null})", "invalid type: null, expected struct AlertSettings"},
      {R"({"checkSchedule": "inherit", "parallelApps": 9})",
       "the global check schedule cannot be \"inherit\""},
      {R"({"parallelApps": 0, "aiConcurrency": 9})", "parallelApps must be between 1 and 4"},
      {R"({"parallelApps": 5})", "parallelApps must be between 1 and 4"},
      {R"({"aiConcurrency": 0, "defaultMarkets": {"apple": ["zz"]}})",
       "aiConcurrency must be between 1 and 4"},
      {R"({"aiConcurrency": 5})", "aiConcurrency must be between 1 and 4"},
      {R"({"defaultMarkets": {"google": ["zz"], "apple": [" ZZ"]}})",
       "unknown Apple market \" ZZ\""},
      // A refused Google list leaves the Apple list unwritten too.
      {R"({"defaultMarkets": {"apple": ["gb"], "google": ["cn"]}})",
       "unknown Google market \"cn\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(save(c.incoming).error(), ApiError::invalid_input(c.error)) << c.incoming;
  }
  // No row at all exists after every refusal, not even a partial write.
  EXPECT_TRUE(setting_rows(conn()).empty());
  // Both range limits, 1 and 4, are accepted for both members.
  for (const char* limits : {R"({"parallelApps": 1, "aiConcurrency": 4})",
                             R"({"parallelApps": 4, "aiConcurrency": 1})"}) {
    EXPECT_TRUE(save(limits)) << limits;
  }
}

TEST_F(SettingsStorageTest, ASaveWritesTheEightKeysAtOneTimeWithTheRecordInDeclarationOrder) {
  // Saving an empty object stores the defaults.
  const auto saved = save("{}");
  ASSERT_TRUE(saved);
  const std::int64_t at = quor_core::to_unix_millis(kNow);
  // The record keeps member declaration order, and each single key holds JSON text, so string
  // values are quoted and numbers are not.
  const std::map<std::string, std::pair<std::string, std::int64_t>> expected = {
      {"app.settings",
       {R"({"theme":"system","checkSchedule":"off","checkSpeed":"normal","parallelApps":2,)"
        R"("defaultMarkets":{"apple":[],"google":[]},"metricDriver":"estimate",)"
        R"("cellDisplay":"rank","aiProvider":null,"aiModel":null,"aiBinaryPath":null,)"
        R"("aiEffort":"medium","aiConcurrency":2,"aiFallback":true,"alerts":{"enabled":true,)"
        R"("threshold":5,"osNotifications":true,"onlyTop":100,"crossTop3":true,)"
        R"("crossTop10":true},"blurMode":false,"updateChannel":"stable","autoUpdate":true,)"
        R"("onboarded":false,"assistantAutoRunChecks":false})",
        at}},
      {"checks.auto_schedule", {R"("off")", at}},
      {"markets.default.apple", {"[]", at}},
      {"markets.default.google", {"[]", at}},
      {"alerts.min_delta", {"5", at}},
      {"metrics.driver", {R"("estimate")", at}},
      {"checks.speed", {R"("normal")", at}},
      {"ai.concurrency", {"2", at}},
  };
  EXPECT_EQ(setting_rows(conn()), expected);
  // Reading back gives exactly what save returned.
  EXPECT_EQ(load(), *saved);
}

TEST_F(SettingsStorageTest, MembersLeftOutKeepTheirValues) {
  ASSERT_TRUE(save(R"({"aiProvider": "codex", "aiModel": "o3", "defaultMarkets": {"google": ["de"]},
                       "checkSpeed": "fast"})"));
  // The Apple codes are trimmed, lowercased and deduplicated to gb, us, and the store mars is
  // dropped. The Google list from the first save survives because markets merge one level deep.
  // alerts.foo is ignored, so only the threshold changes. A null aiModel clears the model while
  // the provider stays set.
  const auto saved = save(R"({"defaultMarkets": {"apple": [" GB", "gb", "us"], "mars": ["x"]},
                              "alerts": {"threshold": 10, "foo": 1}, "aiModel": null})");
  ASSERT_TRUE(saved) << saved.error().message;

  EXPECT_EQ(saved->default_markets, (DefaultMarkets{{"apple", {"gb", "us"}}, {"google", {"de"}}}));
  AlertSettings alerts;
  alerts.threshold = 10;
  EXPECT_EQ(saved->alerts, alerts);
  EXPECT_EQ(saved->ai_provider, quor_core::AiProviderId::Codex);
  EXPECT_EQ(saved->ai_model, std::nullopt);
  EXPECT_EQ(saved->check_speed, CheckSpeed::Fast);
  auto rows = setting_rows(conn());
  // The threshold is mirrored into the alerts.min_delta key.
  EXPECT_EQ(rows["alerts.min_delta"].first, "10");
  EXPECT_EQ(rows["checks.speed"].first, R"("fast")");
  EXPECT_EQ(rows["markets.default.apple"].first, R"(["gb","us"])");
  EXPECT_EQ(load(), *saved);

  // An explicit null clears the provider, unlike leaving the member out.
  ASSERT_TRUE(save(R"({"aiProvider": null})"));
  EXPECT_EQ(load().ai_provider, std::nullopt);
}

}  // namespace
}  // namespace engine::settings
