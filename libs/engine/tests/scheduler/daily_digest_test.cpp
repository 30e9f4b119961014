/*
 * Tests send_daily_digest against a recording alert sender. They cover which channel settings make
 * it set a mark, when a full day after the stored mark a summary goes out, and what a failed
 * sending does to the mark and the log. The helpers write alert channels, read and write the
 * digest mark setting, and insert rank alert rows straight into the table.
 */
#include "engine/scheduler/daily_digest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "engine/scheduler/scheduler.h"
#include "libs/engine/tests/engine_fixture.h"
#include "libs/engine/tests/recording_alerts.h"
#include "libs/storage/tests/test_sql.h"
#include "storage/repos/settings.h"
#include "storage/values.h"

namespace engine::scheduler {
namespace {

namespace repos = storage::repos;
using namespace std::chrono_literals;
using quor_core::AlertDigest;
using quor_core::TimePoint;

// The failure test checks that the last part of this webhook's path appears in no log field.
constexpr std::string_view kWebhook = "https://hooks.slack.com/services/T0001/B0001/s3cr3t";

class DailyDigestTest : public testing::EngineTest {
 protected:
  DailyDigestTest() {
    alerts_override_ = sender_;
    open_engine();
  }

  void set_channels(AlertDigest digest, bool slack, bool email) {
    repos::StoredAlertChannels channels;
    channels.digest = digest;
    channels.email = email;
    if (slack) {
      // The webhook is stored under the same reference the channels point to, so it can be looked
      // up through slack_ref.
      channels.slack_ref = "slack_1";
      ASSERT_TRUE(engine_->secrets().set("slack_1", kWebhook));
    }
    ASSERT_TRUE(repos::write_alert_channels(engine_->db(), *clock_, channels));
  }

  void set_mark(TimePoint mark) {
    auto db = engine_->db().lock();
    // The mark is passed both as the stored value and as the time of the write.
    ASSERT_TRUE(repos::write_setting_time(**db, repos::kDigestSentAtKey, mark, mark));
  }

  std::optional<TimePoint> mark() {
    auto db = engine_->db().lock();
    return repos::read_setting_time(**db, repos::kDigestSentAtKey).value();
  }

  void add_alert(std::int64_t project, std::int64_t keyword, std::string_view day,
                 TimePoint created_at) {
    auto db = engine_->db().lock();
    // Every alert is the same search, new to the ranking (from_rank NULL) at rank 7; only day and
    // created_at vary.
    ASSERT_TRUE(storage::testing::test_sql(**db).execute(
        "INSERT INTO rank_alerts (project_id, keyword_id, country, phrase, day, from_rank, "
        "to_rank, created_at) VALUES (?1, ?2, 'de', 'timer app', ?3, NULL, 7, ?4)",
        project, keyword, day, created_at));
  }

  std::shared_ptr<testing::RecordingAlerts> sender_ = std::make_shared<testing::RecordingAlerts>();
};

TEST_F(DailyDigestTest, OnlyTheDailyRhythmWithAChannelOnSetsAMarkAndTheFirstSendsNothing) {
  struct Case {
    AlertDigest digest;
    bool slack;
    bool email;
    bool marked;
  };
  const std::vector<Case> cases = {
      {AlertDigest::Instant, true, true, false},
      {AlertDigest::Daily, false, false, false},
      {AlertDigest::Daily, true, false, true},
      {AlertDigest::Daily, false, true, true},
  };
  // Settings are wiped after each case, so every case starts without a mark.
  for (const Case& c : cases) {
    set_channels(c.digest, c.slack, c.email);
    ASSERT_TRUE(send_daily_digest(*engine_));
    EXPECT_EQ(mark(), c.marked ? std::optional(clock_->now()) : std::nullopt);
    auto db = engine_->db().lock();
    ASSERT_TRUE(storage::testing::test_sql(**db).execute("DELETE FROM settings"));
  }
  EXPECT_TRUE(sender_->calls().empty());
}

TEST_F(DailyDigestTest, ADigestCoversTheAlertsAfterTheMarkAFullDayLater) {
  const auto [project, keyword] = add_project_with_keyword("1", "timer");
  set_channels(AlertDigest::Daily, true, false);
  // The mark is 23 h 59 min 59.9 s before now. The first call is therefore 100 ms short of a day,
  // and the second, 100 ms later, lands exactly on it.
  const TimePoint start = clock_->now() - 24h + 100ms;
  set_mark(start);
  // The alerts are created at the mark and 1 ms after it. Only one line is expected, so an alert
  // created at the mark itself is left out.
  add_alert(project, keyword, "2023-11-13", start);
  add_alert(project, keyword, "2023-11-14", start + 1ms);

  // 23 h 59 min 59.9 s: not yet.
  ASSERT_TRUE(send_daily_digest(*engine_));
  EXPECT_TRUE(sender_->calls().empty());
  EXPECT_EQ(mark(), start);

  clock_->advance(100ms);
  ASSERT_TRUE(send_daily_digest(*engine_));
  ASSERT_EQ(sender_->calls().size(), 1u);
  EXPECT_EQ(sender_->calls()[0].title, kDailyDigestTitle);
  const std::vector<AlertLine> sent = {{"App 1", "timer app", "de", std::nullopt, 7}};
  EXPECT_EQ(sender_->calls()[0].lines, sent);
  // The mark moves to the sending time, not to the old mark plus a day.
  EXPECT_EQ(mark(), clock_->now());

  // A day without alerts hands over an empty batch and still moves the mark.
  clock_->advance(24h);
  ASSERT_TRUE(send_daily_digest(*engine_));
  ASSERT_EQ(sender_->calls().size(), 2u);
  EXPECT_TRUE(sender_->calls()[1].lines.empty());
  EXPECT_EQ(mark(), clock_->now());
}

TEST_F(DailyDigestTest, AFailedSendingStillMovesTheMarkAndIsLoggedWithoutTheWebhook) {
  set_channels(AlertDigest::Daily, true, true);
  // A mark 25 h back makes the digest due at once.
  set_mark(clock_->now() - 25h);
  const ApiError refused(ErrorCode::DeliveryFailed,
                         "Slack: Slack rejected the webhook (it may have been revoked). Create a "
                         "new one.");
  sender_->answer_with(std::unexpected(refused));
  std::vector<quor_core::log::Record> records;
  quor_core::log::set_observer([&](const quor_core::log::Record& r) { records.push_back(r); });

  EXPECT_EQ(send_daily_digest(*engine_).error(), refused);
  EXPECT_EQ(mark(), clock_->now());

  // Through the tick: logged, and the tick itself succeeds.
  clock_->advance(24h);
  // The tick succeeds even though the digest inside it failed; the failure only shows as a log
  // record.
  EXPECT_TRUE(scheduler_tick(*engine_));
  quor_core::log::set_observer(nullptr);
  EXPECT_EQ(sender_->calls().size(), 2u);
  const auto logged = std::ranges::find_if(records, [](const quor_core::log::Record& r) {
    return r.message == "daily alert summary failed";
  });
  ASSERT_NE(logged, records.end());
  EXPECT_EQ(logged->target, "engine::scheduler");
  EXPECT_EQ(logged->fields,
            (std::vector<std::pair<std::string, std::string>>{{"error", refused.message}}));
  // No field of any record may contain the last part of the webhook path.
  for (const auto& record : records) {
    for (const auto& [key, value] : record.fields) {
      EXPECT_EQ(value.find("s3cr3t"), std::string::npos) << record.message;
    }
  }
}

}  // namespace
}  // namespace engine::scheduler
