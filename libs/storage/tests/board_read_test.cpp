// The board read against the plain statements it replaces
// (board_reference.h), on seeded databases.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include "libs/storage/tests/board_reference.h"
#include "libs/storage/tests/snapshot_rows.h"
#include "libs/storage/tests/storage_fixture.h"
#include "storage/db.h"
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

// The stored id lists the pages cycle through: the app absent, repeated,
// first and last; ids with escapes, as numbers, or made of digits.
const std::vector<std::string> kIdLists = {
    R"(["a","b","me"])", R"(["me","x","me"])",  R"(["mee","a"])",     "[]",
    R"(["x","me"])",     R"(["me"])",           R"(["m\u0065","a"])", R"([12345,"me"])",
    R"(["12345","me"])", R"(["a\"b","12345"])", R"([ "b" , "me" ])",
};

// Four projects sharing searches: an App Store app "me" tracking us, de
// and fr (a term in gb is in a former market), an app whose id is digits
// only, a brainstorm project and a Google Play app "me".
class BoardReadTest : public storage::testing::StorageTest {
 protected:
  // Four projects get their keywords, terms and pages: each Apple phrase in four countries plus
  // Google's sleep in us. n grows with each phrase and country pair, so each series starts at a
  // different point of the id-list cycle and of the skipped days.
  void SetUp() override {
    mine_ = project(Store::Apple, "me", {"us", "de", "fr"});
    digits_ = project(Store::Apple, "12345", {"us"});
    idea_ = project(Store::Apple, std::nullopt, {"de", "us"});
    google_ = project(Store::Google, "me", {"us"});
    // gb is a term country but not a market of the project, and bare gets no terms at all.
    keyword(mine_, "sleep", {"us", "de", "fr", "gb"});
    keyword(mine_, "noise", {"de", "us"});
    keyword(mine_, "bare", {});
    // The hidden keyword still counts among the five board rows checked in the first test.
    ASSERT_TRUE(set_keyword_hidden(conn(), keyword(mine_, "alarm", {"us"}), true, {}));
    keyword(mine_, "Mixed Case", {"us"});
    keyword(digits_, "sleep", {"us"});
    keyword(idea_, "sleep", {"us", "de"});
    keyword(google_, "sleep", {"us"});
    std::size_t n = 0;
    for (const char* phrase : {"sleep", "noise", "alarm", "MIXED case"}) {
      for (const char* country : {"us", "de", "fr", "gb"})
        pages(Store::Apple, country, phrase, n++);
    }
    pages(Store::Google, "us", "sleep", n);
    const auto t1 = quor_core::from_unix_millis(1'000);
    const auto t2 = quor_core::from_unix_millis(2'000);
    // Two scores cover Apple us sleep with different phrase case and source, one is in the former
    // market gb, one in de for noise and one in Google us.
    const std::vector<PopularityScore> scores = {
        {{Store::Apple, "us"}, "Sleep", PopularitySource::AppleAds, 50, 1, t1},
        {{Store::Apple, "us"}, "sleep", PopularitySource::Imported, 60, 1.5, t1},
        {{Store::Apple, "gb"}, "sleep", PopularitySource::AppleAds, 40, 1, t2},
        {{Store::Apple, "de"}, "noise", PopularitySource::AppleAds, 70, 1, t2},
        {{Store::Google, "us"}, "sleep", PopularitySource::GoogleAdsPlanner, 99, 1, t2},
    };
    ASSERT_TRUE(upsert_popularity_scores(conn(), scores));
  }

  std::int64_t project(Store store, std::optional<std::string> app,
                       const std::vector<std::string>& markets) {
    // A project with an app id is Mine, and one without is Brainstorm.
    NewProject p(store, app ? ProjectKind::Mine : ProjectKind::Brainstorm, "App", "us");
    if (app) p = p.with_store_app_id(*app);
    const std::int64_t id = ok(insert_project(conn(), p, {})).id;
    EXPECT_TRUE(replace_project_markets(conn(), id, markets));
    projects_.push_back(id);
    return id;
  }
  std::int64_t keyword(std::int64_t project, std::string_view label,
                       const std::vector<std::string>& countries) {
    const Keyword k = ok(insert_keyword(conn(), project, label, KeywordSource::Ai,
                                        quor_core::KeywordSection::Listing, {}));
    for (const std::string& country : countries) {
      EXPECT_TRUE(upsert_term(conn(), k.id, country, label, TermSource::Verbatim, {}));
    }
    return k.id;
  }
  // 70 days of pages up to two days after the board's day, every fifth
  // day missing, cycling through the id lists.
  void pages(Store store, const std::string& country, const std::string& phrase, std::size_t n) {
    // i starts at -2 so that some pages fall after the board's day. For n = 0, at runs from 0 to
    // 71, and 0, 5, 10, ... are skipped; at = 7 picks id list 7 of the 11, volume 7, difficulty 7
    // and checked_at 7000, while at = 8 stores no volume.
    for (int i = -2; i < 70; ++i) {
      const std::size_t at = n + static_cast<std::size_t>(i + 2);
      if (at % 5 == 0) continue;
      store_snapshot(conn(),
                     {.phrase = phrase,
                      .day = board_day_before(i),
                      .result_ids = kIdLists[at % kIdLists.size()],
                      .country = country,
                      .store = store,
                      .volume = at % 4 ? std::optional<std::int64_t>(at % 101) : std::nullopt,
                      .difficulty = static_cast<std::int64_t>(at % 37),
                      .checked_at = static_cast<std::int64_t>(at) * 1000});
    }
  }

  // projects_ holds all four ids in the order they were made.
  std::int64_t mine_ = 0, digits_ = 0, idea_ = 0, google_ = 0;
  std::vector<std::int64_t> projects_;
};

// A usual window, one with zero history days, one with the largest 32-bit history length, and one
// ending thirty days back.
const std::vector<BoardWindow> kWindows = {
    {kBoardDay, 60, 6},
    {kBoardDay, 0, 0},
    {kBoardDay, 4'294'967'295u, 6},
    {parse_day_column(board_day_before(30)).value(), 7, 3},
};

// Each project and window is read by load_board_rows and by the reference statements, and every
// keyword is read alone as well. The ranked and unranked counts show that the data covers both
// found and missing app ids.
TEST_F(BoardReadTest, BoardsAreThoseOfThePlainStatements) {
  std::size_t ranked = 0, unranked = 0;
  for (const std::int64_t project : projects_) {
    for (const BoardWindow& window : kWindows) {
      SCOPED_TRACE(std::to_string(project) + " " + format_day(window.day) + " " +
                   std::to_string(window.history_days));
      const auto fast = ok(load_board_rows(conn(), project, window));
      const auto plain =
          ok(load_board_rows_with(conn(), project, window, testing::reference_board_statements()));
      EXPECT_EQ(fast, plain);
      for (const BoardKeyword& keyword : fast) {
        EXPECT_EQ(ok(load_board_keyword(conn(), project, keyword.keyword.id, window)), keyword);
        for (const BoardMarketRow& market : keyword.markets) {
          for (const RankPoint& point : market.history) (point.rank ? ranked : unranked)++;
        }
      }
    }
  }
  EXPECT_GT(ranked, 100u);
  EXPECT_GT(unranked, 100u);
  const auto board = ok(load_board_rows(conn(), mine_, {kBoardDay}));
  ASSERT_EQ(board.size(), 5u);
  // sleep has terms in us, de, fr and gb, but gb is not a market, which leaves three.
  EXPECT_EQ(board[0].markets.size(), 3u);  // not gb
  EXPECT_EQ(board[0].markets[0].popularity.size(), 2u);
  // bare has no terms, so it has no markets.
  EXPECT_TRUE(board[2].markets.empty());
}

// A board of many keywords read spread over a reader's helpers is the
// board read whole. The helpers begin on the reader's state, so a write
// committed after the start shows in none of the history's parts nor in
// the caller's own reads run meanwhile; a small board reads alone.
TEST_F(BoardReadTest, ABoardSpreadOverHelpersIsTheBoardReadWhole) {
  // Seventy more keywords with pages make the board large enough to be spread over helpers; every
  // third label uses fr in place of us.
  for (std::size_t i = 0; i < 70; ++i) {
    const std::string label = "sound " + std::to_string(i);
    const std::string country = i % 3 ? "us" : "fr";
    keyword(mine_, label, {country, "de"});
    pages(Store::Apple, country, label, i);
  }
  const auto whole = ok(load_board_rows(conn(), mine_, {kBoardDay}));
  // The fixture's lock_ is released before the reader and the later locks are taken from db_.
  lock_.reset();
  auto reader = db_->read().value();
  {
    // digits_ has a single keyword, so its read gets no helpers.
    auto small = SpreadRead::begin(*db_, *reader, digits_).value();
    EXPECT_TRUE(small.helpers().empty());
  }
  auto read = SpreadRead::begin(*db_, *reader, mine_).value();
  ASSERT_FALSE(read.helpers().empty());
  constexpr std::string_view kChanged = "SELECT count(*) FROM serp_snapshots WHERE volume = 100";
  const auto count = [](const Row& row) { return row.get<std::int64_t>(0); };
  const auto before = ok(sql_of(*db_->lock().value()).query_one(kChanged, count));
  ASSERT_TRUE(
      sql_of(*db_->lock().value())
          .execute("UPDATE serp_snapshots SET volume = 100 WHERE phrase IN ('sleep', 'sound 69')"));
  std::optional<std::int64_t> seen;
  const auto meanwhile = [&]() -> std::expected<void, StorageError> {
    seen = TRY(sql_of(*reader).query_one(kChanged, count));
    return {};
  };
  // Read through the reader and its helpers, the board must equal the one read before the write,
  // and the callback's count, taken during the read, must be the count before the write; the write
  // lock's own count then shows that the write landed.
  EXPECT_EQ(ok(load_board_rows(*reader, mine_, {kBoardDay}, read.helpers(), meanwhile)), whole);
  EXPECT_EQ(seen, before);
  EXPECT_NE(ok(sql_of(*db_->lock().value()).query_one(kChanged, count)), before);
  EXPECT_TRUE(read.commit());
}

// digits_'s one keyword belongs to another project and 9999 to none; both read as nothing for
// mine_.
TEST_F(BoardReadTest, AKeywordOfAnotherProjectReadsAsNothing) {
  const auto board = ok(load_board_rows(conn(), digits_, {kBoardDay}));
  ASSERT_EQ(board.size(), 1u);
  EXPECT_EQ(ok(load_board_keyword(conn(), mine_, board[0].keyword.id, {kBoardDay})), std::nullopt);
  EXPECT_EQ(ok(load_board_keyword(conn(), mine_, 9999, {kBoardDay})), std::nullopt);
}

// history_by_keyword reads one keyword at a time in label order, and the reference reads
// everything at once ordered by case-insensitive label, country and day, so the rows line up one
// for one.
TEST_F(BoardReadTest, HistoryExportRowsAreThoseOfThePlainStatement) {
  for (const std::int64_t project : projects_) {
    // 399 days back reaches well past the 72 days of pages seeded before the board's day.
    const Day first = parse_day_column(board_day_before(399)).value();
    const auto fast = ok(testing::history_by_keyword(conn(), project, first, kBoardDay));
    const auto plain =
        ok(sql_of(conn()).query_all(testing::reference_history_rows_sql(), map_history_row, project,
                                    format_day(first), format_day(kBoardDay)));
    ASSERT_EQ(fast.size(), plain.size()) << project;
    for (std::size_t i = 0; i < fast.size(); ++i) {
      EXPECT_EQ(fast[i].label, plain[i].label);
      EXPECT_EQ(fast[i].country, plain[i].country);
      EXPECT_EQ(fast[i].phrase, plain[i].phrase);
      EXPECT_EQ(fast[i].point, plain[i].point) << fast[i].label << " " << i;
    }
  }
}

// The history is read in parts over several connections; a write committed
// by another connection while the board is read shows in all of them or in
// none. The writer sets one volume on every page of the first and of the
// last keyword at once.
TEST_F(BoardReadTest, AWriteRacingTheReadShowsWhollyOrNotAtAll) {
  // A second connection on the same file writes while this one reads; the busy timeout lets its
  // writes wait out the locks instead of failing at once.
  auto opened = Connection::open(database_file(dir_.path()));
  ASSERT_TRUE(opened);
  Connection& writer = *opened;
  ASSERT_TRUE(writer.set_busy_timeout(kBusyTimeout));
  const auto set_volume = [&writer](std::int64_t volume) {
    return sql_of(writer).execute(
        "UPDATE serp_snapshots SET volume = ?1 WHERE store = 'apple' AND country = 'us' AND "
        "phrase IN ('sleep', 'mixed case')",
        volume);
  };
  // Every watched page starts from one known volume, so a read that mixes two states shows two
  // values.
  ASSERT_TRUE(set_volume(0));
  std::atomic<bool> done = false;
  std::thread racing([&] {
    for (std::int64_t volume = 1; volume <= 100; ++volume) EXPECT_TRUE(set_volume(volume));
    done = true;
  });
  int reads = 0;
  std::size_t volumes_seen = 1;  // in the two keywords' pages of one read
  // Reads repeat until one sees mixed volumes, or until the writer is done and at least one read
  // has run.
  while (volumes_seen == 1 && (!done || reads == 0)) {
    const auto board = ok(load_board_rows(conn(), mine_, {kBoardDay}));
    std::set<std::optional<std::uint8_t>> volumes;
    // Keywords 0 and 4 are sleep and Mixed Case, the two the writer updates; market 0 is us.
    for (const BoardKeyword* keyword : {&board.at(0), &board.at(4)}) {
      for (const RankPoint& point : keyword->markets.at(0).history) volumes.insert(point.volume);
    }
    ++reads;
    volumes_seen = volumes.size();
    // Room for the writer, which the back-to-back reads would starve.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  racing.join();
  EXPECT_EQ(volumes_seen, 1u) << "read " << reads;
}

TEST_F(BoardReadTest, MalformedStoredValuesFailEveryRead) {
  // With constraints ignored, a malformed day, an out-of-range volume and an unclosed id list can
  // be stored.
  ASSERT_TRUE(sql_of(conn()).execute("PRAGMA ignore_check_constraints = ON"));
  const std::vector<storage::testing::StoredSnapshot> malformed = {
      {.phrase = "sleep", .day = "2024-05-1"},
      {.phrase = "sleep", .day = "2024-05-01", .volume = 300},
      {.phrase = "sleep", .day = "2024-05-01", .result_ids = R"(["me")"},
  };
  const Keyword sleep = ok(list_keywords(conn(), mine_)).front();
  // The day is cleared first, so each malformed row stands alone on it.
  ASSERT_TRUE(sql_of(conn()).execute("DELETE FROM serp_snapshots WHERE day = '2024-05-01'"));
  for (const auto& bad : malformed) {
    SCOPED_TRACE(bad.day + " " + bad.result_ids);
    // Each bad row must make the board read, the reference read and the single-keyword read fail
    // with one database error message, and the history read fail too; the row is deleted before
    // the next case.
    const std::int64_t id = store_snapshot(conn(), bad);
    const auto fast = load_board_rows(conn(), mine_, {kBoardDay});
    const auto plain =
        load_board_rows_with(conn(), mine_, {kBoardDay}, testing::reference_board_statements());
    const auto one = load_board_keyword(conn(), mine_, sleep.id, {kBoardDay});
    ASSERT_FALSE(fast);
    ASSERT_FALSE(plain);
    ASSERT_FALSE(one);
    EXPECT_TRUE(fast.error().is<StorageError::Database>()) << fast.error().message();
    EXPECT_EQ(fast.error().message(), plain.error().message());
    EXPECT_EQ(one.error().message(), plain.error().message());
    EXPECT_FALSE(load_keyword_history_rows(
        conn(), mine_, sleep.id, parse_day_column(board_day_before(60)).value(), kBoardDay));
    ASSERT_TRUE(sql_of(conn()).execute("DELETE FROM serp_snapshots WHERE id = ?1", id));
  }
}

}  // namespace
}  // namespace storage::repos
