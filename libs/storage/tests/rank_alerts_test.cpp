/*
 * Tests the rank alert repository: listing one project's alerts, inserting with at most one alert
 * per keyword, country and day, failing the whole read on a bad row, and collect_rank_alerts.
 * Collection gathers alerts across projects, hides those created at or before a clear time, and
 * keeps at most kMaxRankAlerts. The fixture writes alerts with raw SQL so each test controls day,
 * ranks, created_at and seen_at exactly, including values the repository itself refuses.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "libs/storage/tests/storage_fixture.h"
#include "storage/own/sql_access.h"
#include "storage/repos/keywords.h"
#include "storage/repos/rank_alerts.h"

namespace storage::repos {
namespace {

using namespace std::chrono_literals;
using quor_core::from_unix_millis;
using storage::testing::ok;

class RankAlertsTest : public storage::testing::StorageTest {
 protected:
  // A project with one keyword "photo editor"; the keyword's id.
  std::int64_t add_keyword_project(std::string_view app_id) {
    // The keyword gets a zero creation time; it is the only keyword of a fresh project.
    const std::int64_t project = add_project(app_id);
    auto keyword = insert_keyword(conn(), project, "photo editor", KeywordSource::Manual,
                                  quor_core::KeywordSection::Listing, quor_core::TimePoint{});
    EXPECT_TRUE(keyword) << keyword.error().message();
    // Returns 0 after a recorded failure so the test can still run to its later checks.
    return keyword ? keyword->id : 0;
  }

  // An alert of the keyword on the `days`-th day of 2024 (from 0), created
  // at `created` milliseconds; its id.
  std::int64_t add_alert(std::int64_t keyword_id, int days, std::int64_t created,
                         std::optional<std::int64_t> from = 3, std::optional<std::int64_t> to = 1,
                         std::optional<std::int64_t> seen = std::nullopt) {
    // Day 0 is 2024-01-01 and day 1 is 2024-01-02, formatted as the stored day text.
    const std::string day =
        format_day(std::chrono::sys_days(2024y / 1 / 1) + std::chrono::days(days));
    // INSERT ... SELECT takes project_id from the keyword row, so the alert always belongs to the
    // keyword's project; by default it moves from rank 3 to 1 and is unseen.
    ok(sql_of(conn()).execute(
        "INSERT INTO rank_alerts (project_id, keyword_id, country, phrase, day, from_rank, "
        "to_rank, created_at, seen_at) SELECT project_id, id, 'us', 'photo editor app', ?2, ?3, "
        "?4, ?5, ?6 FROM keywords WHERE id = ?1",
        keyword_id, day, from, to, created, seen));
    return conn().last_insert_rowid();
  }

  // The alert list.
  std::vector<RankAlert> collect(std::optional<std::int64_t> cleared_millis = std::nullopt) {
    std::optional<quor_core::TimePoint> cleared;
    // Without a clear time no alert is hidden.
    if (cleared_millis) cleared = from_unix_millis(*cleared_millis);
    return ok(collect_rank_alerts(conn(), cleared));
  }
};

TEST_F(RankAlertsTest, ProjectRowsComeNewestDayFirstWithEveryColumn) {
  const std::int64_t keyword = add_keyword_project("1");
  const std::int64_t older = add_alert(keyword, 0, 5'000, std::nullopt, 7, 9'000);
  // The newer day was created earlier (1'000 against 5'000 ms), so the list is ordered by day, not
  // by creation time.
  const std::int64_t newer = add_alert(keyword, 1, 1'000);
  const auto rows = ok(list_project_rank_alerts(conn(), 1, 10));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].id, newer);
  const RankAlertRow& r = rows[1];
  EXPECT_EQ(r.id, older);
  EXPECT_EQ(r.keyword_id, keyword);
  EXPECT_EQ(r.country, "us");
  EXPECT_EQ(r.phrase, "photo editor app");
  EXPECT_EQ(r.day, 2024y / 1 / 1);
  // A missing from_rank stays empty, and to_rank is read as an unsigned rank.
  EXPECT_EQ(r.from_rank, std::nullopt);
  EXPECT_EQ(r.to_rank, 7u);
  EXPECT_EQ(r.created_at, from_unix_millis(5'000));
  EXPECT_EQ(r.seen_at, from_unix_millis(9'000));
  // The last argument limits the rows: 1 returns only the newest-day alert.
  EXPECT_EQ(ok(list_project_rank_alerts(conn(), 1, 1)).size(), 1u);
}

TEST_F(RankAlertsTest, AKeywordGetsOneAlertPerCountryAndDay) {
  const std::int64_t keyword = add_keyword_project("1");
  NewRankAlert alert{.project_id = 1,
                     .keyword_id = keyword,
                     .country = " US",
                     .phrase = "Photo Editor",
                     .day = 2024y / 3 / 5,
                     .from_rank = std::nullopt,
                     .to_rank = 3,
                     .created_at = from_unix_millis(7'000)};
  const auto first = ok(insert_rank_alert(conn(), alert));
  ASSERT_TRUE(first.has_value());
  // The country is trimmed and lowercased while the phrase keeps its case.
  EXPECT_EQ(first->country, "us");
  EXPECT_EQ(first->phrase, "Photo Editor");
  EXPECT_EQ(first->from_rank, std::nullopt);
  EXPECT_EQ(first->to_rank, 3u);
  EXPECT_EQ(first->created_at, from_unix_millis(7'000));
  EXPECT_EQ(first->seen_at, std::nullopt);

  alert.to_rank = 1;
  // Same keyword, country and day with a different rank: nothing is inserted and the result is
  // nullopt rather than an error.
  EXPECT_EQ(ok(insert_rank_alert(conn(), alert)), std::nullopt);
  alert.day = 2024y / 3 / 6;
  EXPECT_TRUE(ok(insert_rank_alert(conn(), alert)).has_value());
  alert.country = "usa";
  // An invalid country is refused as Invalid input.
  EXPECT_TRUE(insert_rank_alert(conn(), alert).error().is<StorageError::Invalid>());
  const auto rows = ok(list_project_rank_alerts(conn(), 1, 10));
  ASSERT_EQ(rows.size(), 2u);
  // The older alert still has to_rank 3, so the duplicate did not overwrite it.
  EXPECT_EQ(rows[1].to_rank, 3u);
}

TEST_F(RankAlertsTest, RowsThatCannotBeReadFailTheWholeRead) {
  const std::int64_t keyword = add_keyword_project("1");
  // A from_rank of 2^32 does not fit the unsigned 32-bit range the message shows, so the whole
  // list fails instead of skipping the row.
  add_alert(keyword, 0, 1'000, 4'294'967'296);
  auto rank = list_project_rank_alerts(conn(), 1, 10);
  ASSERT_FALSE(rank);
  EXPECT_EQ(rank.error().message(),
            "database error: conversion failed at column 6: integer 4294967296 out of range "
            "0..4294967295");
  // Even with a valid rank, a day without zero padding cannot be read and fails the list.
  ok(sql_of(conn()).execute("UPDATE rank_alerts SET from_rank = 1, day = '2024-1-1'"));
  EXPECT_FALSE(list_project_rank_alerts(conn(), 1, 10));
}

TEST_F(RankAlertsTest, CollectConvertsRowsAndHidesAlertsUpToTheClearTime) {
  const std::int64_t keyword = add_keyword_project("1");
  // This alert's creation instant equals the clear time used below, so hiding includes the
  // boundary.
  const std::int64_t at_clear = add_alert(keyword, 0, 1'700'000'000'000);
  const std::int64_t after = add_alert(keyword, 1, 1'700'000'000'001, std::nullopt, 2, 1);
  EXPECT_EQ(collect().size(), 2u);
  const auto alerts = collect(1'700'000'000'000);
  ASSERT_EQ(alerts.size(), 1u);
  // Ids become strings, the keyword text comes from the keyword row, the time is the creation
  // instant in RFC 3339, and read is true because seen_at is set.
  EXPECT_EQ(alerts[0], (RankAlert{.id = std::to_string(after),
                                  .project_id = "1",
                                  .keyword = "photo editor",
                                  .market = "us",
                                  .from = std::nullopt,
                                  .to = 2,
                                  .at = "2023-11-14T22:13:20Z",
                                  .read = true}));
  EXPECT_NE(alerts[0].id, std::to_string(at_clear));
}

TEST_F(RankAlertsTest, CollectNamesAnAlertByItsPhraseWhenItsKeywordIsGone) {
  add_keyword_project("1");
  // Foreign keys are off only so the alert can point at keyword 999, which does not exist.
  ASSERT_TRUE(sql_of(conn()).execute_batch("PRAGMA foreign_keys = OFF"));
  add_alert(1, 0, 1'000);
  ok(sql_of(conn()).execute("UPDATE rank_alerts SET keyword_id = 999"));
  ASSERT_TRUE(sql_of(conn()).execute_batch("PRAGMA foreign_keys = ON"));
  const auto alerts = collect();
  ASSERT_EQ(alerts.size(), 1u);
  // With no keyword row, the alert's own phrase names it.
  EXPECT_EQ(alerts[0].keyword, "photo editor app");
}

TEST_F(RankAlertsTest, CollectKeeps200NewestWithTiesInProjectOrder) {
  // One transaction around the 450 inserts.
  ok(sql_of(conn()).execute("BEGIN"));
  std::vector<std::int64_t> keywords;
  for (const char* app : {"1", "2", "3"}) {
    keywords.push_back(add_keyword_project(app));
    // Each project gets 150 alerts created at 0 to 149 ms, so every instant has exactly three
    // alerts.
    for (int i = 0; i < 150; ++i) add_alert(keywords.back(), i, i);
  }
  ok(sql_of(conn()).execute("COMMIT"));
  const auto alerts = collect();
  ASSERT_EQ(alerts.size(), kMaxRankAlerts);
  // 66 whole instants of three alerts (149 down to 84), then two of instant 83.
  for (std::size_t i = 0; i < alerts.size(); ++i) {
    // Within each instant projects come in order 1, 2, 3, so i % 3 + 1 gives the expected project.
    EXPECT_EQ(alerts[i].project_id, std::to_string(i % 3 + 1)) << i;
  }
  // Clearing at 83 hides all alerts created at or before it, leaving instants 149 down to 84: 66
  // times 3 is 198.
  EXPECT_EQ(collect(83).size(), 198u);
}

TEST_F(RankAlertsTest, CollectReadsOnlyEachProjectsNewest200ByDay) {
  const std::int64_t keyword = add_keyword_project("1");
  ok(sql_of(conn()).execute("BEGIN"));
  // The older the day, the newer the creation time.
  std::vector<std::int64_t> ids;
  // Day d is created at 1'000 - d ms, so day 0 is the latest created.
  for (int day = 0; day < 250; ++day) ids.push_back(add_alert(keyword, day, 1'000 - day));
  ok(sql_of(conn()).execute("COMMIT"));
  // Days 50 to 249 are the candidates, though days 0 to 49 were created later.
  const auto alerts = collect();
  ASSERT_EQ(alerts.size(), kMaxRankAlerts);
  // The candidates are ordered by creation time, newest first: day 50 (created at 950) leads and
  // day 249 (751) ends.
  EXPECT_EQ(alerts.front().id, std::to_string(ids[50]));
  EXPECT_EQ(alerts.back().id, std::to_string(ids[249]));
}

TEST_F(RankAlertsTest, CollectWithoutAlertsIsEmpty) {
  add_keyword_project("1");
  EXPECT_TRUE(collect().empty());
}

}  // namespace
}  // namespace storage::repos
