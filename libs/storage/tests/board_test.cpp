/*
 * Checks the board read that load_board_rows builds for one project: which snapshot becomes each
 * market's current and previous rank point, how a rank is found in a snapshot's stored result ids,
 * which markets and days each row carries, how popularity scores feed the export row, and that one
 * unreadable snapshot fails the whole read. Each test adds keywords and their per-country terms
 * through BoardTest, stores snapshots by phrase and day with store_snapshot, then reads rows
 * through board(). Rows come back in the order the keywords were added, and the checks index them
 * that way.
 */
#include <gtest/gtest.h>

#include "libs/storage/tests/board_reference.h"
#include "libs/storage/tests/snapshot_rows.h"
#include "libs/storage/tests/storage_fixture.h"
#include "storage/own/sql_access.h"
#include "storage/repos/board.h"
#include "storage/repos/project_markets.h"
#include "storage/repos/projects.h"

namespace storage::repos {
namespace {

using quor_core::PopularitySource;
using quor_core::Store;
using storage::testing::ok;
using storage::testing::store_snapshot;

using storage::testing::board_day_before;
using storage::testing::kBoardDay;

// Turns each point's day into its text form so histories compare as readable dates in the
// assertions.
std::vector<std::string> days_of(const std::vector<RankPoint>& points) {
  std::vector<std::string> days;
  for (const RankPoint& p : points) days.push_back(format_day(p.day));
  return days;
}

// An App Store project of the app "me", tracked in us, then de.
class BoardTest : public storage::testing::StorageTest {
 protected:
  // Market order matters: rows list us before de, whatever order a keyword's terms were added in.
  void SetUp() override {
    project_ = add_project(ProjectKind::Mine);
    const std::vector<std::string> markets = {"us", "de"};
    ASSERT_TRUE(replace_project_markets(conn(), project_, markets));
  }
  // Brainstorm projects get no store app id, so their rows never find a rank; every other kind
  // tracks the app id me, which is what the snapshots' result ids list.
  std::int64_t add_project(ProjectKind kind) {
    NewProject p(Store::Apple, kind, "App", "us");
    if (kind != ProjectKind::Brainstorm) p = p.with_store_app_id("me");
    return ok(insert_project(conn(), p, {})).id;
  }
  // Adds an AI-sourced idea keyword and one verbatim term per country; a project of 0 means the
  // fixture's project. A failed insert is reported and a default Keyword returned so the test
  // carries on.
  Keyword add(std::string_view label, std::vector<std::pair<std::string, std::string>> terms,
              std::int64_t project = 0) {
    auto k = insert_keyword(conn(), project ? project : project_, label, KeywordSource::Ai,
                            quor_core::KeywordSection::Idea, {});
    EXPECT_TRUE(k) << k.error().message();
    for (const auto& [country, phrase] : terms) {
      EXPECT_TRUE(upsert_term(conn(), k->id, country, phrase, TermSource::Verbatim, {}));
    }
    return k.value_or(Keyword{});
  }
  // Reads the board of the given project, 0 meaning the fixture's, for a window ending on the
  // board day.
  std::vector<BoardKeyword> board(BoardWindow window = {kBoardDay}, std::int64_t project = 0) {
    return ok(load_board_rows(conn(), project ? project : project_, window));
  }
  std::int64_t project_ = 0;
};

// Each case gets its own keyword and phrase, so row i holds case i. With a 6-day compare: days 0,
// 3 and 10 back give current 0 and previous 10, as 3 back is too recent; current 5 back takes
// previous 20 back, since the point 6 back is not 6 days older than current; with nothing that old
// the point 3 back is taken; a lone point has no previous; a compare of 0 makes previous the
// current point itself; days after the board day give neither.
TEST_F(BoardTest, CurrentAndPreviousPoints) {
  struct Case {
    std::vector<std::string> days;
    std::uint32_t compare_days;
    std::optional<std::string> current, previous;
  };
  const std::vector<Case> cases = {
      {{board_day_before(0), board_day_before(3), board_day_before(10)},
       6,
       board_day_before(0),
       board_day_before(10)},
      {{board_day_before(0), board_day_before(3)}, 6, board_day_before(0), board_day_before(3)},
      {{board_day_before(0)}, 6, board_day_before(0), std::nullopt},
      {{board_day_before(5), board_day_before(6), board_day_before(20)},
       6,
       board_day_before(5),
       board_day_before(20)},
      {{board_day_before(0), board_day_before(3)}, 0, board_day_before(0), board_day_before(0)},
      {{"2024-06-01", "2024-06-02"}, 6, std::nullopt, std::nullopt},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string phrase = "phrase " + std::to_string(i);
    add(phrase, {{"us", phrase}});
    for (const std::string& d : cases[i].days) store_snapshot(conn(), {.phrase = phrase, .day = d});
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // The second field bounds the history and the third sets the compare days; only the compare
    // days vary between cases.
    const BoardWindow window{kBoardDay, 60, cases[i].compare_days};
    const auto rows = board(window);
    // Each keyword has a single us term, so market 0 is its only row.
    const BoardMarketRow& row = rows[i].markets.at(0);
    const auto day_of = [](const std::optional<RankPoint>& p) {
      return p ? std::optional(format_day(p->day)) : std::nullopt;
    };
    EXPECT_EQ(day_of(row.current), cases[i].current) << i;
    EXPECT_EQ(day_of(row.previous), cases[i].previous) << i;
  }
  // The last case's snapshots both fall after the board day, so its history is empty as well.
  EXPECT_TRUE(board()[5].markets[0].history.empty());
}

// Rank is the 1-based position of the first exact match of the project's app id: third sits at
// position 3, twice takes its first position 1, and mee does not match me, so missing has no rank.
TEST_F(BoardTest, RankIsTheFirstPositionOfTheAppInTheResults) {
  add("third", {{"us", "third"}});
  add("twice", {{"us", "twice"}});
  add("missing", {{"us", "missing"}});
  store_snapshot(
      conn(), {.phrase = "third", .day = board_day_before(0), .result_ids = R"(["a","b","me"])"});
  store_snapshot(
      conn(), {.phrase = "twice", .day = board_day_before(0), .result_ids = R"(["me","x","me"])"});
  store_snapshot(conn(), {.phrase = "missing",
                          .day = board_day_before(0),
                          .result_ids = R"(["mee","a"])",
                          .volume = 30,
                          .difficulty = 20,
                          .checked_at = 77});
  const auto rows = board();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].markets[0].current->rank, 3u);
  EXPECT_EQ(rows[0].markets[0].history.at(0).rank, 3u);
  EXPECT_EQ(rows[1].markets[0].current->rank, 1u);
  // A snapshot without the app still yields a current point: its day, volume, difficulty and check
  // time come through with an empty rank.
  const RankPoint missing = *rows[2].markets[0].current;
  EXPECT_EQ(missing, (RankPoint{kBoardDay, std::nullopt, 30, 20, quor_core::from_unix_millis(77)}));

  // Snapshots are found by phrase rather than by project, so the brainstorm project's third reads
  // the same results, but with no app id its rank stays empty.
  const std::int64_t idea = add_project(ProjectKind::Brainstorm);
  const std::vector<std::string> us = {"us"};
  ASSERT_TRUE(replace_project_markets(conn(), idea, us));
  add("third", {{"us", "third"}}, idea);
  const auto idea_rows = board({kBoardDay}, idea);
  EXPECT_EQ(idea_rows.at(0).markets.at(0).current->rank, std::nullopt);
}

TEST_F(BoardTest, MarketRowsFollowTheProjectMarketsAndHistoryTheWindow) {
  // Terms are given de, us, fr, but fr is not a project market and is left out of the board.
  const Keyword sleep = add("sleep", {{"de", "schlaf"}, {"us", "sleep"}, {"fr", "sommeil"}});
  const Keyword bare = add("bare", {});
  for (const char* d : {"2024-04-01", "2024-04-02", "2024-05-31", "2024-06-01"}) {
    store_snapshot(conn(), {.phrase = "sleep", .day = d});
  }
  // The uppercase SCHLAF snapshot still lands in the de history.
  store_snapshot(conn(), {.phrase = "SCHLAF", .day = "2024-05-30", .country = "de"});
  store_snapshot(conn(), {.phrase = "sommeil", .day = "2024-05-30", .country = "fr"});
  // A Google snapshot of the same phrase and day does not appear for this App Store project.
  store_snapshot(conn(), {.phrase = "sleep", .day = "2024-05-30", .store = Store::Google});

  const auto rows = board();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].keyword.id, sleep.id);
  ASSERT_EQ(rows[0].markets.size(), 2u);
  EXPECT_EQ(rows[0].markets[0].country, "us");
  EXPECT_EQ(rows[0].markets[0].source, TermSource::Verbatim);
  // The default window keeps 04-02 and 05-31 but drops 04-01 as too old and 06-01 as after the
  // board day.
  EXPECT_EQ(days_of(rows[0].markets[0].history),
            (std::vector<std::string>{"2024-04-02", "2024-05-31"}));
  EXPECT_EQ(rows[0].markets[1].country, "de");
  EXPECT_EQ(rows[0].markets[1].phrase, "schlaf");
  EXPECT_EQ(days_of(rows[0].markets[1].history), (std::vector<std::string>{"2024-05-30"}));
  EXPECT_EQ(rows[1].keyword.id, bare.id);
  // A keyword with no terms gets no market rows even though the project has markets.
  EXPECT_TRUE(rows[1].markets.empty());
  // A history of 0 days still keeps the board day itself; the largest 32-bit count reaches back to
  // the first snapshot without failing, since days_before stops at the earliest day.
  EXPECT_EQ(days_of(board({kBoardDay, 0, 6})[0].markets[0].history),
            (std::vector<std::string>{"2024-05-31"}));
  EXPECT_EQ(days_of(board({kBoardDay, 4'294'967'295u, 6})[0].markets[0].history),
            (std::vector<std::string>{"2024-04-01", "2024-04-02", "2024-05-31"}));

  // The reference export read covers every stored term, fr included, ordered by country and then
  // day, and stops at the board day.
  std::vector<std::string> history;
  const Day first = parse_day_column(board_day_before(399)).value();
  for (const HistoryRow& h :
       ok(storage::testing::history_by_keyword(conn(), project_, first, kBoardDay))) {
    history.push_back(h.label + " " + h.country + " " + h.phrase + " " + format_day(h.point.day));
  }
  EXPECT_EQ(history,
            (std::vector<std::string>{"sleep de schlaf 2024-05-30", "sleep fr sommeil 2024-05-30",
                                      "sleep us sleep 2024-04-01", "sleep us sleep 2024-04-02",
                                      "sleep us sleep 2024-05-31"}));
  // A keyword read through a project that does not own it returns no history.
  const std::int64_t other = add_project(ProjectKind::Brainstorm);
  EXPECT_TRUE(ok(load_keyword_history_rows(conn(), other, sleep.id, first, kBoardDay)).empty())
      << "another project's keyword has no history here";
}

// sleep is hidden and has a snapshot 10 days back at rank 1 and one on the board day at rank 2, so
// its export row gives rank 2 with previous rank 1.
TEST_F(BoardTest, PopularityAndTheExportRow) {
  const Keyword sleep = add("sleep", {{"us", "sleep"}});
  add("noise", {{"us", "white noise"}});
  ASSERT_TRUE(set_keyword_hidden(conn(), sleep.id, true, {}));
  store_snapshot(conn(),
                 {.phrase = "sleep", .day = board_day_before(10), .result_ids = R"(["me"])"});
  store_snapshot(conn(), {.phrase = "sleep",
                          .day = board_day_before(0),
                          .result_ids = R"(["x","me"])",
                          .volume = 12,
                          .difficulty = 34});
  const auto t1 = quor_core::from_unix_millis(1'000);
  const auto t2 = quor_core::from_unix_millis(2'000);
  // Scores match by store, country and phrase regardless of case: sleep gets the AppleAds score
  // filed under Sleep and the Imported one, but not the Google one.
  const std::vector<PopularityScore> scores = {
      {{Store::Apple, "us"}, "Sleep", PopularitySource::AppleAds, 50, 1, t1},
      {{Store::Apple, "us"}, "sleep", PopularitySource::Imported, 60, 1, t1},
      {{Store::Google, "us"}, "sleep", PopularitySource::GoogleAdsPlanner, 99, 1, t2},
      {{Store::Apple, "us"}, "white noise", PopularitySource::AppleAds, 70, 1, t2},
      {{Store::Apple, "us"}, "white noise", PopularitySource::Imported, 80, 1, t1},
  };
  ASSERT_TRUE(upsert_popularity_scores(conn(), scores));

  const auto rows = board();
  ASSERT_EQ(rows[0].markets[0].popularity.size(), 2u);
  EXPECT_EQ(rows[0].markets[0].popularity[0].source, PopularitySource::AppleAds);
  // The two sleep scores share the time t1; the export row takes Imported at 60 over AppleAds at
  // 50.
  const BoardExportRow tie = board_export_row(rows[0].keyword, rows[0].markets[0]);
  EXPECT_EQ(tie.label, "sleep");
  EXPECT_EQ(tie.section, quor_core::KeywordSection::Idea);
  EXPECT_EQ(tie.keyword_source, KeywordSource::Ai);
  EXPECT_EQ(tie.country, "us");
  EXPECT_EQ(tie.phrase, "sleep");
  EXPECT_EQ(tie.popularity_source, PopularitySource::Imported);
  EXPECT_EQ(tie.popularity, 60);
  EXPECT_EQ(tie.rank, 2u);
  EXPECT_EQ(tie.previous_rank, 1u);
  EXPECT_EQ(tie.day, kBoardDay);
  EXPECT_EQ(tie.volume, 12);
  EXPECT_EQ(tie.difficulty, 34);
  EXPECT_TRUE(tie.hidden);

  // For white noise the export takes AppleAds at 70, stamped at the later t2, over Imported at 80
  // from t1; with no snapshot its rank, day and previous rank are empty.
  const BoardExportRow noise = board_export_row(rows[1].keyword, rows[1].markets[0]);
  EXPECT_EQ(noise.popularity_source, PopularitySource::AppleAds);
  EXPECT_EQ(noise.popularity, 70);
  EXPECT_EQ(noise.rank, std::nullopt);
  EXPECT_EQ(noise.day, std::nullopt);
  EXPECT_EQ(noise.previous_rank, std::nullopt);
  EXPECT_FALSE(noise.hidden);
}

// Each bad row is stored with check constraints switched off, must make the read fail as a
// database error rather than be skipped, and is deleted again so the next case fails on its own
// row alone.
TEST_F(BoardTest, AnUnreadableSnapshotFailsTheWholeRead) {
  add("sleep", {{"us", "sleep"}});
  ASSERT_TRUE(sql_of(conn()).execute("PRAGMA ignore_check_constraints = ON"));
  for (const storage::testing::StoredSnapshot& bad :
       {storage::testing::StoredSnapshot{.phrase = "sleep", .day = "2024-05-1"},
        storage::testing::StoredSnapshot{
            .phrase = "sleep", .day = board_day_before(0), .volume = 300}}) {
    const std::int64_t id = store_snapshot(conn(), bad);
    auto read = load_board_rows(conn(), project_, {kBoardDay});
    ASSERT_FALSE(read);
    EXPECT_TRUE(read.error().is<StorageError::Database>()) << read.error().message();
    ASSERT_TRUE(sql_of(conn()).execute("DELETE FROM serp_snapshots WHERE id = ?1", id));
  }
}

}  // namespace
}  // namespace storage::repos
