/*
 * Tests data retention: the cutoff_days_ago arithmetic, the purge functions for each table, the
 * rule for orphan snapshots, and apply_retention, which runs the purges with their own ages and
 * reports counts. A ManualClock pins now to kNow. Rows are written through repository calls or raw
 * SQL with exact timestamps and day strings, and the tests then count what survives. Throughout, a
 * row exactly at the cut-off is kept and only strictly older rows go.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "libs/storage/tests/storage_fixture.h"
#include "quor-core/clock.h"
#include "storage/own/sql_access.h"
#include "storage/repos/check_log.h"
#include "storage/repos/keywords.h"
#include "storage/repos/retention.h"
#include "storage/repos/terms.h"
#include "storage/values.h"

namespace storage::repos {
namespace {

using namespace std::chrono_literals;
using quor_core::KeywordSection;
using quor_core::Store;
using storage::testing::ok;
using storage::testing::query_int;

// 2024-05-31T10:00:00.250Z
constexpr std::int64_t kNow = 1'717'149'600'250;

class RetentionTest : public storage::testing::StorageTest {
 protected:
  // Logs one "us"/"timer" check for the project at the given time.
  void add_check(std::int64_t project, quor_core::TimePoint at) {
    CheckLogEntry entry;
    entry.project_id = project;
    entry.country = "us";
    entry.phrase = "timer";
    ok(insert_check_log(conn(), entry, at));
  }
  void add_snapshot(Store store, std::string_view country, std::string_view phrase,
                    std::string_view day) {
    // Snapshot rows with empty result lists; only store, country, phrase and day matter to the
    // purges.
    ok(sql_of(conn()).execute(
        "INSERT INTO serp_snapshots (store, country, phrase, day, result_ids, top, checked_at) "
        "VALUES (?1, ?2, ?3, ?4, '[]', '[]', 0)",
        store, country, phrase, day));
  }
  // A keyword plus a term in the country marks the phrase as tracked there by the project's store,
  // which keeps matching snapshots from counting as orphans.
  void add_term(std::int64_t project, std::string_view country, std::string_view phrase) {
    const auto keyword = ok(insert_keyword(conn(), project, phrase, KeywordSource::Manual,
                                           KeywordSection::Listing, quor_core::TimePoint{}));
    ok(upsert_term(conn(), keyword.id, country, phrase, TermSource::Manual,
                   quor_core::TimePoint{}));
  }

  // Pins now to kNow for every test in the fixture.
  quor_core::ManualClock clock_{kNow};
};

TEST(CutoffDaysAgo, SubtractsWholeDaysAndKeepsTheSubSecondPart) {
  const auto now = quor_core::from_unix_millis(kNow);
  // Ninety whole days back keeps the .250 s part, printed as ".25Z".
  EXPECT_EQ(quor_core::rfc3339_compact(cutoff_days_ago(now, 90)), "2024-03-02T10:00:00.25Z");
  EXPECT_EQ(cutoff_days_ago(now, 0), now);
  // Fourteen days are 14 * 86'400 = 1'209'600 seconds.
  EXPECT_EQ(now - cutoff_days_ago(now, 14), std::chrono::seconds(1'209'600));
  // Beyond the representable range the cut-off is the earliest time, so a
  // delete with it removes nothing.
  EXPECT_EQ(cutoff_days_ago(now, 4'294'967'295u), quor_core::TimePoint::min());
  EXPECT_EQ(cutoff_days_ago(now, 200'000), quor_core::TimePoint::min());
}

TEST_F(RetentionTest, TimeCutoffsDeleteOnlyStrictlyOlderRows) {
  const std::int64_t project = add_project("1");
  const auto cutoff = cutoff_days_ago(clock_.now(), 14);
  // One entry 1 ms before the cut-off and one exactly at it: only the first goes.
  add_check(project, cutoff - 1ms);
  add_check(project, cutoff);
  EXPECT_EQ(ok(purge_check_log(conn(), cutoff)), 1);
  EXPECT_EQ(query_int(conn(), "SELECT count(*) FROM check_log WHERE checked_at = " +
                                  std::to_string(storage::time_to_millis(cutoff))),
            1);

  const auto keyword = ok(insert_keyword(conn(), project, "timer", KeywordSource::Manual,
                                         KeywordSection::Listing, quor_core::TimePoint{}));
  // The 90-day cut-off in milliseconds, used as seen_at values in the insert below.
  const std::int64_t cut = storage::time_to_millis(cutoff_days_ago(clock_.now(), 90));
  // (seen at) for days 1, 2, 3: seen just before the cut-off, never seen, seen at it.
  ok(sql_of(conn()).execute(
      "INSERT INTO rank_alerts (project_id, keyword_id, country, phrase, day, created_at, "
      "seen_at) VALUES (?1, ?2, 'us', 'timer', '2024-01-01', 0, ?3), "
      "(?1, ?2, 'us', 'timer', '2024-01-02', 0, NULL), "
      "(?1, ?2, 'us', 'timer', '2024-01-03', 0, ?4)",
      project, keyword.id, cut - 1, cut));
  // Only the alert seen before the cut-off goes; the never-seen one and the one seen exactly at
  // the cut-off stay.
  EXPECT_EQ(ok(purge_seen_rank_alerts(conn(), cutoff_days_ago(clock_.now(), 90))), 1);
  EXPECT_EQ(query_int(conn(), "SELECT count(*) FROM rank_alerts WHERE day = '2024-01-01'"), 0);
  EXPECT_EQ(query_int(conn(), "SELECT count(*) FROM rank_alerts"), 2);
}

TEST_F(RetentionTest, DayCutoffsDeleteOnlyStrictlyOlderDays) {
  ok(sql_of(conn()).execute(
      "INSERT INTO market_density (store, country, day, density, shared_apps, computed_at) "
      "VALUES ('apple', 'de', '2024-04-30', 0.5, 6, 0), ('apple', 'de', '2024-05-01', 0.5, 6, 0)"));
  // The cut-off day is 2024-05-01: the 04-30 row goes and the 05-01 row stays.
  EXPECT_EQ(ok(purge_market_density(conn(), 2024y / 5 / 1)), 1);
  EXPECT_EQ(query_int(conn(), "SELECT count(*) FROM market_density WHERE day = '2024-05-01'"), 1);

  add_snapshot(Store::Apple, "us", "timer", "2024-04-30");
  add_snapshot(Store::Apple, "us", "timer", "2024-05-01");
  // Snapshots follow the same day rule.
  EXPECT_EQ(ok(purge_snapshots_before(conn(), 2024y / 5 / 1)), 1);
  EXPECT_EQ(query_int(conn(), "SELECT count(*) FROM serp_snapshots"), 1);
}

TEST_F(RetentionTest, OrphanSnapshotsAreOldOnesNoProjectOfTheirStoreTracks) {
  // Apple tracks "Photo Editor" in us and Google tracks "sleep timer" in us.
  add_term(add_project("1", Store::Apple), "us", "Photo Editor");
  add_term(add_project("2", Store::Google), "us", "sleep timer");
  struct Case {
    Store store;
    const char* country;
    const char* phrase;
    const char* day;
    bool kept;
  };
  const std::vector<Case> cases = {
      {Store::Apple, "us", "photo editor", "2024-01-01", true},  // other ASCII case
      {Store::Apple, "us", "sleep timer", "2024-01-01", false},  // only the other store tracks it
      {Store::Google, "us", "sleep timer", "2024-01-01", true},
      {Store::Apple, "de", "photo editor", "2024-01-01", false},  // not in that country
      {Store::Apple, "us", "untracked", "2024-05-01", true},      // not older than the day
  };
  for (const Case& c : cases) add_snapshot(c.store, c.country, c.phrase, c.day);
  // Two rows go: the Apple "sleep timer" (tracked only by Google) and the Apple "de" row (tracked
  // only in us).
  EXPECT_EQ(ok(purge_orphan_snapshots(conn(), 2024y / 5 / 1)), 2);
  for (const Case& c : cases) {
    // COLLATE BINARY makes the count match each case's phrase exactly, in its own ASCII case.
    const auto left = ok(sql_of(conn()).query_one(
        "SELECT count(*) FROM serp_snapshots WHERE store = ?1 AND country = ?2 AND phrase = ?3 "
        "COLLATE BINARY",
        [](const Row& r) { return r.get<std::int64_t>(0); }, c.store, c.country, c.phrase));
    EXPECT_EQ(left, c.kept ? 1 : 0) << c.phrase << " " << c.country;
  }
}

// Each table's rows just inside and just outside its age limit, with the
// default 400 days of history.
TEST_F(RetentionTest, ApplyRetentionCutsEveryTableAtItsOwnAge) {
  const std::int64_t project = add_project("1");
  add_term(project, "us", "timer");
  const auto keyword = ok(insert_keyword(conn(), project, "alarm", KeywordSource::Manual,
                                         KeywordSection::Listing, quor_core::TimePoint{}));
  // Milliseconds `days` days before now, moved by `offset` ms; a day `days` before today.
  const auto ms = [](int days, int offset = 0) {
    // One day is 86'400'000 ms; e.g. ms(14, -1) is 1 ms older than 14 days ago.
    return kNow - std::int64_t{days} * 86'400'000 + offset;
  };
  const auto day = [](int days) { return *quor_core::shift_day("2024-05-31", days); };
  // One row: its table, the insert that writes it, and whether apply_retention must keep it.
  struct Case {
    const char* table;
    std::string insert;
    bool kept;
  };
  const std::string snapshot =
      "INSERT INTO serp_snapshots (store, country, phrase, day, result_ids, top, checked_at) "
      "VALUES ('apple', 'us', '{}', '{}', '[]', '[]', 0)";
  const std::string job =
      "INSERT INTO jobs (kind, state, created_at, finished_at) VALUES ('check', '{}', 0, {})";
  const std::string check =
      "INSERT INTO check_log (store, country, phrase, outcome, checked_at) "
      "VALUES ('apple', 'us', 'timer', 'fetched', {})";
  // The project and keyword ids are filled in now; the doubled braces leave {} placeholders for
  // the day and seen_at per case.
  const std::string alert = fmt::format(
      "INSERT INTO rank_alerts (project_id, keyword_id, country, phrase, day, created_at, "
      "seen_at) VALUES ({}, {}, 'us', 'alarm', '{{}}', 0, {{}})",
      project, keyword.id);
  const std::string density =
      "INSERT INTO market_density (store, country, day, shared_apps, computed_at) "
      "VALUES ('apple', '{}', '{}', 0, 0)";
  const std::string app =
      "INSERT INTO app_cache (store, app_id, fetched_at) VALUES ('apple', '{}', {})";
  const std::string app_text =
      "INSERT INTO app_cache_text (store, app_id, language, name, fetched_at) "
      "VALUES ('apple', '{}', 'en', 'App', {})";
  // Rows come in pairs just inside and just outside each age: 400 days for tracked snapshots and
  // densities, 30 for untracked snapshots, finished jobs and app caches, 14 for checks, 90 for
  // seen alerts; unfinished jobs and unseen alerts stay.
  const std::vector<Case> cases = {
      {"serp_snapshots", fmt::format(fmt::runtime(snapshot), "timer", day(400)), true},
      {"serp_snapshots", fmt::format(fmt::runtime(snapshot), "timer", day(401)), false},
      {"serp_snapshots", fmt::format(fmt::runtime(snapshot), "untracked", day(30)), true},
      {"serp_snapshots", fmt::format(fmt::runtime(snapshot), "untracked", day(31)), false},
      {"jobs", fmt::format(fmt::runtime(job), "done", ms(30)), true},
      {"jobs", fmt::format(fmt::runtime(job), "cancelled", ms(30, -1)), false},
      {"jobs", fmt::format(fmt::runtime(job), "queued", "NULL"), true},
      {"check_log", fmt::format(fmt::runtime(check), ms(14)), true},
      {"check_log", fmt::format(fmt::runtime(check), ms(14, -1)), false},
      {"rank_alerts", fmt::format(fmt::runtime(alert), "2024-01-01", ms(90)), true},
      {"rank_alerts", fmt::format(fmt::runtime(alert), "2024-01-02", ms(90, -1)), false},
      {"rank_alerts", fmt::format(fmt::runtime(alert), "2024-01-03", "NULL"), true},
      {"market_density", fmt::format(fmt::runtime(density), "de", day(400)), true},
      {"market_density", fmt::format(fmt::runtime(density), "fr", day(401)), false},
      {"app_cache", fmt::format(fmt::runtime(app), "a", ms(30)), true},
      {"app_cache", fmt::format(fmt::runtime(app), "b", ms(30, -1)), false},
      {"app_cache_text", fmt::format(fmt::runtime(app_text), "a", ms(30)), true},
      {"app_cache_text", fmt::format(fmt::runtime(app_text), "b", ms(30, -1)), false},
  };
  // Rowids let each case's row be checked on its own afterwards.
  std::vector<std::int64_t> rowids;
  for (const Case& c : cases) {
    ok(sql_of(conn()).execute(c.insert));
    rowids.push_back(conn().last_insert_rowid());
  }

  const PurgeReport report = ok(apply_retention(conn(), clock_.now(), 400));
  // app_cache counts 2 because the app_cache and app_cache_text deletions add up under one field.
  EXPECT_EQ(to_debug_text(report),
            "PurgeReport { snapshots: 1, orphan_snapshots: 1, jobs: 1, check_log: 1, alerts: 1, "
            "densities: 1, app_cache: 2 }");
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string left =
        fmt::format("SELECT count(*) FROM {} WHERE rowid = {}", cases[i].table, rowids[i]);
    EXPECT_EQ(query_int(conn(), left), cases[i].kept ? 1 : 0) << cases[i].insert;
  }
}

TEST_F(RetentionTest, HistoryLengthRunsFromTodayToBeyondTheCalendar) {
  add_term(add_project("1"), "us", "timer");
  add_snapshot(Store::Apple, "us", "timer", "2024-05-30");
  add_snapshot(Store::Apple, "us", "timer", "2024-05-31");
  add_snapshot(Store::Apple, "us", "timer", "0001-01-01");
  // No day lies that far back: nothing goes.
  EXPECT_EQ(ok(apply_retention(conn(), clock_.now(), 4'294'967'295u)).snapshots, 0);
  // Everything before today goes.
  EXPECT_EQ(ok(apply_retention(conn(), clock_.now(), 0)).snapshots, 2);
  // Only today's snapshot survives a zero-day history.
  EXPECT_EQ(query_int(conn(), "SELECT count(*) FROM serp_snapshots WHERE day = '2024-05-31'"), 1);
}

}  // namespace
}  // namespace storage::repos
