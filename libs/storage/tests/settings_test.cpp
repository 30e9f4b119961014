/*
 * Tests the settings repository: keys stored as trimmed text with a JSON value and an updated_at
 * stamp, plus the typed readers and writers built on it. The fixture helpers read the raw stored
 * JSON, plant raw JSON with plain SQL, and capture a read's error message. Together these let each
 * test compare what a writer stored with how a reader treats values no writer would produce. The
 * alert-channel test works on the shared database rather than the held connection, so it releases
 * and retakes the fixture's lock around those calls.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "libs/storage/tests/storage_fixture.h"
#include "quor-core/clock.h"
#include "storage/own/sql_access.h"
#include "storage/repos/settings.h"

namespace storage::repos {
namespace {

using quor_core::CheckSchedule;
using quor_core::Store;
using storage::testing::ok;
using storage::testing::query_int;

using storage::testing::kT1;
using storage::testing::kT2;
// 2025-03-01T08:15:00Z
const quor_core::TimePoint kMarch = quor_core::from_unix_millis(1'740'816'900'000);

class SettingsTest : public storage::testing::StorageTest {
 protected:
  // Returns the stored JSON text as written, or "<no row>" when the key has no row.
  std::string stored(std::string_view key) {
    return ok(read_setting_json(conn(), key)).value_or("<no row>");
  }
  // Writes past the repository with INSERT OR REPLACE, so no trimming or type check applies. The
  // trailing 0 is updated_at.
  void store_raw(std::string_view key, std::string_view json) {
    ASSERT_TRUE(
        sql_of(conn()).execute("INSERT OR REPLACE INTO settings VALUES (?1, ?2, 0)", key, json));
  }
  // Returns the message of a text read's failure, or "<read>" when the read succeeded.
  std::string read_error(std::string_view key) {
    auto read = read_setting_text(conn(), key);
    return read ? "<read>" : read.error().message();
  }
};

TEST_F(SettingsTest, WritesTrimTheKeyAndReplaceTheValue) {
  // kT1 and kT2 are 1,000 and 2,000 ms. The second write replaces the first row under the trimmed
  // key, so one row with updated_at 2,000 remains.
  ASSERT_TRUE(write_setting(conn(), " checks.speed ", nlohmann::json("normal"), kT1));
  ASSERT_TRUE(write_setting(conn(), "checks.speed", nlohmann::json("fast"), kT2));
  EXPECT_EQ(stored(kCheckSpeedKey), R"("fast")");
  EXPECT_EQ(query_int(conn(), "SELECT count(*) FROM settings"), 1);
  EXPECT_EQ(query_int(conn(), "SELECT updated_at FROM settings"), 2'000);
  EXPECT_EQ(stored(" checks.speed "), "<no row>");  // reads use the key as given

  // A key of only spaces is empty once trimmed, so it is refused.
  EXPECT_EQ(write_setting(conn(), "   ", nlohmann::json(1), kT1).error().message(),
            "invalid input: setting key must not be empty");
  // The lone byte 0xE9 is not valid UTF-8, so the text cannot become a JSON string. The write
  // fails as a Json error and stores nothing.
  auto bad_text = write_setting_text(conn(), "k", "caf\xe9", kT1);
  ASSERT_FALSE(bad_text);
  EXPECT_TRUE(bad_text.error().is<StorageError::Json>()) << bad_text.error().message();
  EXPECT_EQ(stored("k"), "<no row>");
}

// Each typed writer stores JSON: texts quoted, the schedule as its lower-case name, markets as an
// array in the given order, and a number bare. The readers turn these back into the typed values.
TEST_F(SettingsTest, StoredTextsOfTheTypedValues) {
  ASSERT_TRUE(write_setting_text(conn(), kRetentionDayKey, "2024-05-01", kT1));
  ASSERT_TRUE(write_setting_text(conn(), analytics_bucket_key(42), "pubsite_prod_rev_1", kT1));
  ASSERT_TRUE(write_check_schedule(conn(), CheckSchedule::Weekly, kT1));
  const std::vector<std::string> markets = {"us", "gb"};
  ASSERT_TRUE(write_default_markets(conn(), default_markets_key(Store::Apple), markets, kT1));
  ASSERT_TRUE(write_setting(conn(), kAlertMinDeltaKey, nlohmann::json(5u), kT1));

  EXPECT_EQ(stored(kRetentionDayKey), R"("2024-05-01")");
  EXPECT_EQ(stored("analytics.bucket.42"), R"("pubsite_prod_rev_1")");
  EXPECT_EQ(stored(kCheckScheduleKey), R"("weekly")");
  EXPECT_EQ(stored("markets.default.apple"), R"(["us","gb"])");
  EXPECT_EQ(stored(kAlertMinDeltaKey), "5");

  EXPECT_EQ(ok(read_setting_text(conn(), kRetentionDayKey)), "2024-05-01");
  EXPECT_EQ(ok(read_check_schedule(conn())), CheckSchedule::Weekly);
  EXPECT_EQ(ok(read_default_markets(conn(), Store::Apple)), markets);
  // No Google key was written, so its markets read as an empty list rather than as nothing.
  EXPECT_TRUE(ok(read_default_markets(conn(), Store::Google)).empty());
  EXPECT_EQ(ok(read_setting<std::uint32_t>(conn(), kAlertMinDeltaKey)), 5u);
  // A key that was never written reads as nullopt, not as an error.
  EXPECT_EQ(ok(read_setting_text(conn(), kOptimizeDayKey)), std::nullopt);
}

TEST_F(SettingsTest, ReadsRefuseValuesOfAnotherType) {
  // With no row, the schedule reads as Off. Spaces around the JSON string are accepted, but an
  // unknown name fails as a Json error that names the variant.
  EXPECT_EQ(ok(read_check_schedule(conn())), CheckSchedule::Off);
  store_raw(kCheckScheduleKey, R"( "inherit" )");
  EXPECT_EQ(ok(read_check_schedule(conn())), CheckSchedule::Inherit);
  store_raw(kCheckScheduleKey, R"("hourly")");
  auto schedule = read_check_schedule(conn());
  ASSERT_FALSE(schedule);
  EXPECT_TRUE(schedule.error().is<StorageError::Json>());
  EXPECT_NE(schedule.error().message().find("unknown variant `hourly`"), std::string::npos)
      << schedule.error().message();

  // A text read of a bare number fails on the type instead of turning the number into text.
  store_raw("n", "5");
  EXPECT_NE(read_error("n").find("json error: invalid type: integer `5`, expected a string"),
            std::string::npos)
      << read_error("n");
  // One element of another type fails the whole list.
  store_raw("m", R"(["us", 1])");
  auto markets = read_setting<std::vector<std::string>>(conn(), "m");
  ASSERT_FALSE(markets);
  EXPECT_TRUE(markets.error().is<StorageError::Json>());
}

// Times are stored as quoted UTC text. Whole seconds carry no fraction; otherwise the cases show
// 3, 6 or 9 digits, the fewest of these that keep the value, so each time reads back to the exact
// instant.
TEST_F(SettingsTest, TimesKeepTheirFractionOnlyWhenThereIsOne) {
  using std::chrono::microseconds;
  using std::chrono::milliseconds;
  using std::chrono::nanoseconds;
  const std::vector<std::pair<quor_core::TimePoint, std::string>> cases = {
      {kMarch, R"("2025-03-01T08:15:00Z")"},
      {kMarch + milliseconds(250), R"("2025-03-01T08:15:00.250Z")"},
      {kMarch + microseconds(250'001), R"("2025-03-01T08:15:00.250001Z")"},
      {kMarch + nanoseconds(1), R"("2025-03-01T08:15:00.000000001Z")"},
  };
  for (const auto& [time, text] : cases) {
    ASSERT_TRUE(write_setting_time(conn(), kAlertsClearedAtKey, time, kT1));
    EXPECT_EQ(stored(kAlertsClearedAtKey), text);
    EXPECT_EQ(ok(read_setting_time(conn(), kAlertsClearedAtKey)), time) << text;
  }
  // An offset is accepted on read: 09:15 at +01:00 is 08:15 UTC, the same instant as kMarch.
  store_raw(kDigestSentAtKey, R"("2025-03-01T09:15:00+01:00")");
  EXPECT_EQ(ok(read_setting_time(conn(), kDigestSentAtKey)), kMarch);
  store_raw(kDigestSentAtKey, R"("yesterday")");
  EXPECT_TRUE(read_setting_time(conn(), kDigestSentAtKey).error().is<StorageError::Json>());
  // A missing key reads as nullopt.
  EXPECT_EQ(ok(read_setting_time(conn(), "none")), std::nullopt);
}

// read_alert_channels and write_alert_channels take the shared database, not the held connection.
// The lock is therefore released around each call and taken again to inspect the row with the
// fixture helpers.
TEST_F(SettingsTest, AlertChannelsRoundTripWithTheirExactText) {
  lock_.reset();
  // The writer stamps updated_at from this clock, 5,000 ms, which is checked below.
  quor_core::ManualClock clock(5'000);
  EXPECT_EQ(ok(read_alert_channels(*db_)), StoredAlertChannels{});
  ASSERT_TRUE(write_alert_channels(*db_, clock, StoredAlertChannels{}));
  lock_.emplace(db_->lock().value());
  // Even the default value is written in full: camelCase keys, nulls kept, email false and digest
  // "instant".
  EXPECT_EQ(stored(kAlertChannelsKey),
            R"({"slackRef":null,"slackHint":null,"email":false,"digest":"instant",)"
            R"("lastError":null})");
  EXPECT_EQ(query_int(conn(), "SELECT updated_at FROM settings"), 5'000);

  const StoredAlertChannels set{"alerts.slack0123", "…/xyz", true, quor_core::AlertDigest::Daily,
                                "Slack: 404"};
  lock_.reset();
  ASSERT_TRUE(write_alert_channels(*db_, clock, set));
  EXPECT_EQ(ok(read_alert_channels(*db_)), set);
  lock_.emplace(db_->lock().value());

  struct Case {
    std::string json;
    std::optional<StoredAlertChannels> read;  // nothing: fails with Json
  };
  StoredAlertChannels email_only;
  email_only.email = true;
  // Unknown keys, nested ones too, are ignored, and missing keys keep their defaults. An unknown
  // digest, a repeated key, a null where a flag belongs, a number where text belongs, and a
  // non-object all fail.
  const std::vector<Case> cases = {
      {R"({"email": true, "extra": [1, {"x": null}]})", email_only},
      {R"({"digest": "weekly"})", std::nullopt},
      {R"({"email": true, "email": false})", std::nullopt},
      {R"({"email": null})", std::nullopt},
      {R"({"slackRef": 7})", std::nullopt},
      {"[]", std::nullopt},
  };
  // store_raw needs the held connection and the read needs it released, hence the reset and retake
  // on each round.
  for (const Case& c : cases) {
    store_raw(kAlertChannelsKey, c.json);
    lock_.reset();
    auto read = read_alert_channels(*db_);
    lock_.emplace(db_->lock().value());
    if (c.read) {
      EXPECT_EQ(ok(std::move(read)), *c.read) << c.json;
    } else {
      ASSERT_FALSE(read) << c.json;
      EXPECT_TRUE(read.error().is<StorageError::Json>()) << read.error().message();
    }
  }
}

}  // namespace
}  // namespace storage::repos
