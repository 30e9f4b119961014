/*
 * Tests the scheduler's tick and loop against a fixture engine whose clock the test moves by hand.
 * A tick purges the check log once per UTC day and runs file maintenance only when its last run is
 * at least seven days old or cannot be read. If the purge fails, the tick fails, nothing is
 * deleted and neither day marker is written. The loop ticks as soon as it starts and returns
 * promptly on stop or on an engine shutdown request. The fixture helpers read and write settings
 * and count rows through the engine's locked database handle.
 */
#include "engine/scheduler/scheduler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "engine/scheduler/optimize_database.h"
#include "libs/engine/tests/engine_fixture.h"
#include "libs/engine/tests/recording_alerts.h"
#include "libs/storage/tests/test_sql.h"
#include "quor-core/text/generic_words.h"
#include "storage/repos/settings.h"

namespace engine::scheduler {
namespace {

namespace repos = storage::repos;
using namespace std::chrono_literals;

// Each helper holds the database lock only for its own statement, so the lock is already released
// when the test calls into the scheduler.
class SchedulerTest : public testing::EngineTest {
 protected:
  std::optional<std::string> setting(std::string_view key) {
    auto db = engine_->db().lock();
    // The outer value() throws on a storage error, so a failed read fails the test instead of
    // passing as an absent key; an absent key compares equal to std::nullopt.
    return repos::read_setting_text(**db, key).value();
  }

  void set_setting(std::string_view key, std::string_view text) {
    auto db = engine_->db().lock();
    ASSERT_TRUE(repos::write_setting_text(**db, key, text, clock_->now()));
  }

  // A check-log row well past its 14 days.
  void add_old_check() {
    auto db = engine_->db().lock();
    // A checked_at of 0 is the Unix epoch, far older than any retention window.
    ASSERT_TRUE(storage::testing::test_sql(**db).execute(
        "INSERT INTO check_log (store, country, phrase, outcome, checked_at) "
        "VALUES ('apple', 'us', 'timer', 'fetched', 0)"));
  }

  std::int64_t count(std::string_view table) {
    auto db = engine_->db().lock();
    // The first value() unwraps the storage result and the second unwraps the row; count(*) always
    // yields exactly one row.
    return storage::testing::test_sql(**db)
        .query_one(std::string("SELECT count(*) FROM ") + std::string(table),
                   [](const storage::Row& row) { return row.get<std::int64_t>(0); })
        .value()
        .value();
  }
};

TEST_F(SchedulerTest, TheTickPurgesOnceAUtcDayAndMaintainsTheFileOnce) {
  // The clock starts at 2023-11-14T22:13:20Z.
  add_old_check();
  // Neither day marker exists yet, so this first tick both purges and maintains the file.
  ASSERT_TRUE(scheduler_tick(*engine_));
  EXPECT_EQ(count("check_log"), 0);
  EXPECT_EQ(setting(repos::kRetentionDayKey), "2023-11-14");
  EXPECT_EQ(setting(repos::kOptimizeDayKey), "2023-11-14");

  add_old_check();
  clock_->advance(1h + 46min + 39s + 999ms);  // 23:59:59.999
  // The tick falls on the same UTC day as the last purge, so the purge is skipped and the new old
  // row survives.
  ASSERT_TRUE(scheduler_tick(*engine_));
  EXPECT_EQ(count("check_log"), 1);

  clock_->advance(1ms);  // midnight
  // The new UTC day triggers another purge, but maintenance stays on the previous day because only
  // one day has passed since it last ran.
  ASSERT_TRUE(scheduler_tick(*engine_));
  EXPECT_EQ(count("check_log"), 0);
  EXPECT_EQ(setting(repos::kRetentionDayKey), "2023-11-15");
  EXPECT_EQ(setting(repos::kOptimizeDayKey), "2023-11-14");
}

TEST_F(SchedulerTest, TheFileIsMaintainedWhenTheLastRunIsAWeekOldOrUnreadable) {
  struct Case {
    std::string stored;
    bool runs;
  };
  const std::string today = quor_core::day_text(clock_->now());
  // shift_day with a positive count steps back from today and with a negative one steps forward,
  // as the case comments show; the dereference assumes each shift succeeds.
  const auto days_ago = [&](int days) { return *quor_core::shift_day(today, days); };
  // Six days back is too recent and seven is due; a stored day in the future counts as recent, not
  // as unreadable, while a day in another format cannot be parsed and forces a run.
  const std::vector<Case> cases = {
      {days_ago(6), false},
      {days_ago(7), true},
      {days_ago(-20), false},  // a day after today
      {"14.11.2023", true},
  };
  for (const Case& c : cases) {
    set_setting(repos::kOptimizeDayKey, c.stored);
    ASSERT_TRUE(optimize_database(*engine_));
    // When maintenance is skipped, the stored text is left exactly as written, including the
    // future day.
    EXPECT_EQ(setting(repos::kOptimizeDayKey), c.runs ? today : c.stored) << c.stored;
  }
}

TEST_F(SchedulerTest, AFailedPurgeDeletesNothingAndEndsTheTick) {
  struct Case {
    const char* cause;
    const char* sql;
  };
  // The first case makes any delete on check_log abort; the second stores the history length as a
  // JSON string where a number is read.
  const std::vector<Case> cases = {
      {"a failing delete",
       "CREATE TEMP TRIGGER refuse BEFORE DELETE ON check_log BEGIN SELECT RAISE(ABORT, 'no'); "
       "END"},
      {"an unreadable history length",
       "INSERT INTO settings (key, value, updated_at) VALUES ('retention.history_days', "
       "'\"long\"', 0)"},
  };
  for (const Case& c : cases) {
    {
      auto db = engine_->db().lock();
      // Adds an old snapshot row in a second table; its count staying at 1 shows the failed purge
      // deleted nothing anywhere.
      ASSERT_TRUE(storage::testing::test_sql(**db).execute(
          "INSERT INTO serp_snapshots (store, country, phrase, day, result_ids, top, checked_at) "
          "VALUES ('apple', 'us', 'untracked', '2020-01-01', '[]', '[]', 0)"));
      ASSERT_TRUE(storage::testing::test_sql(**db).execute_batch(c.sql));
    }
    add_old_check();
    EXPECT_FALSE(scheduler_tick(*engine_).has_value()) << c.cause;
    EXPECT_EQ(count("serp_snapshots"), 1) << c.cause;
    EXPECT_EQ(count("check_log"), 1) << c.cause;
    // Neither day marker is set, so the tick ended at the purge and never reached maintenance.
    EXPECT_EQ(setting(repos::kRetentionDayKey), std::nullopt) << c.cause;
    EXPECT_EQ(setting(repos::kOptimizeDayKey), std::nullopt) << c.cause;
    open_engine();  // drops the temporary trigger
    auto db = engine_->db().lock();
    // Clears every row so the next case starts from the same empty tables as the first.
    ASSERT_TRUE(storage::testing::test_sql(**db).execute_batch(
        "DELETE FROM settings; DELETE FROM serp_snapshots; DELETE FROM check_log"));
  }
}

TEST_F(SchedulerTest, TheLoopTicksAtOnceAndEndsWithinItsPauseOnStopOrShutdown) {
  auto sender = std::make_shared<testing::RecordingAlerts>();
  // Installed before open_engine so the reopened engine sends its alerts through the recorder.
  alerts_override_ = sender;
  EngineConfig hourly;
  // With an hour between ticks, any second tick or deaf pause would far outlast the test's
  // 10-second wait.
  hourly.scheduler_tick = 1h;
  open_engine(hourly);
  repos::StoredAlertChannels channels;
  channels.digest = quor_core::AlertDigest::Daily;
  channels.email = true;
  // A daily digest with email enabled, so a due digest produces exactly one sender call.
  ASSERT_TRUE(repos::write_alert_channels(engine_->db(), *clock_, channels));
  // Marks the digest as last sent 25 hours ago, more than a day, so the next tick sends it.
  const auto digest_due = [&] {
    auto db = engine_->db().lock();
    ASSERT_TRUE(repos::write_setting_time(**db, repos::kDigestSentAtKey, clock_->now() - 25h,
                                          clock_->now()));
  };

  // A pause deaf to the stop would hang each of these for an hour.
  digest_due();
  auto scheduler = Scheduler::start(engine_);
  ASSERT_TRUE(scheduler);
  // The first tick runs at start without waiting out the hour.
  EXPECT_TRUE(sender->wait_for_call(10s));
  (*scheduler)->stop();
  EXPECT_EQ(sender->calls().size(), 1u);

  digest_due();
  engine_->shutdown().request_stop();
  // The loop runs on this thread with a stop token that can never be stopped; it still ticks once,
  // then returns only because shutdown was already requested.
  run_scheduler(*engine_, std::stop_token());
  EXPECT_EQ(sender->calls().size(), 2u);
}

}  // namespace
}  // namespace engine::scheduler
