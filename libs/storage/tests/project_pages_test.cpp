/*
 * Tests for latest_project_pages, which pairs each keyword term in the project's markets with the
 * newest stored search page for it in the project's store. The tests check which terms get a page,
 * including hidden keywords and terms that differ only in case. They also check the project app's
 * first rank in the page's result ids and the first kProjectPageCards cards, with equal cards
 * shared between pages. Last, unreadable stored values must fail with the same error as
 * latest_snapshot, with column numbers shifted by two.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "libs/storage/tests/snapshot_rows.h"
#include "libs/storage/tests/storage_fixture.h"
#include "storage/own/sql_access.h"
#include "storage/repos/keywords.h"
#include "storage/repos/project_markets.h"
#include "storage/repos/project_pages.h"
#include "storage/repos/projects.h"
#include "storage/repos/snapshots.h"
#include "storage/repos/terms.h"

namespace storage::repos {
namespace {

using quor_core::Store;
using storage::testing::ok;
using storage::testing::store_snapshot;
using storage::testing::StoredSnapshot;

class ProjectPagesTest : public storage::testing::StorageTest {
 protected:
  // A project of the app (a brainstorm project without one) in `markets`,
  // with one listing keyword per phrase, searched in every market.
  std::int64_t project(std::optional<std::string> app_id, const std::vector<std::string>& markets,
                       const std::vector<std::string>& phrases) {
    // With an app id the project is Mine and takes that store app id; without one it is
    // Brainstorm. The first market becomes the main country, so markets must not be empty.
    const NewProject fields(Store::Apple, app_id ? ProjectKind::Mine : ProjectKind::Brainstorm,
                            "App", markets.front());
    const Project p =
        ok(insert_project(conn(), app_id ? fields.with_store_app_id(*app_id) : fields, {}));
    EXPECT_TRUE(replace_project_markets(conn(), p.id, markets));
    for (const std::string& phrase : phrases) {
      const Keyword k = ok(insert_keyword(conn(), p.id, phrase, KeywordSource::Manual,
                                          quor_core::KeywordSection::Listing, {}));
      for (const std::string& country : markets) {
        // Each phrase is the verbatim term in every market, so every keyword is searched in every
        // market.
        EXPECT_TRUE(upsert_term(conn(), k.id, country, phrase, TermSource::Verbatim, {}));
      }
    }
    return p.id;
  }
};

// `count` storage-form cards with ids `prefix`0, `prefix`1, ...
std::string cards_json(int count, const std::string& prefix = "app", int ratings = 1) {
  // For count 2 this yields two cards with ids app0 and app1 and rating_count 1; count 0 yields
  // [].
  std::string json = "[";
  for (int i = 0; i < count; ++i) {
    if (i) json += ",";
    json += R"({"store":"apple","id":")" + prefix + std::to_string(i) +
            R"(","name":"N","rating_count":)" + std::to_string(ratings) + "}";
  }
  return json + "]";
}

TEST_F(ProjectPagesTest, CoverSearchedTermsInProjectMarkets) {
  const Project p = ok(insert_project(
      conn(), NewProject(Store::Apple, ProjectKind::Mine, "App", "us").with_store_app_id("1"), {}));
  const std::vector<std::string> markets = {"us", "de"};
  ASSERT_TRUE(replace_project_markets(conn(), p.id, markets));
  const Keyword sleep = ok(insert_keyword(conn(), p.id, "sleep", KeywordSource::Manual,
                                          quor_core::KeywordSection::Listing, {}));
  const Keyword timer = ok(insert_keyword(conn(), p.id, "timer", KeywordSource::Manual,
                                          quor_core::KeywordSection::Listing, {}));
  // Hiding timer does not drop it: its page is still expected below.
  ASSERT_TRUE(set_keyword_hidden(conn(), timer.id, true, {}));
  // The fr term lies outside the project markets, and 'Timer' differs only in case from its stored
  // page 'timer'.
  for (auto [k, country, phrase] : {std::tuple{sleep.id, "de", "schlaf"},
                                    {sleep.id, "us", "sleep"},
                                    {timer.id, "us", "Timer"},
                                    {timer.id, "de", "zeit"},
                                    {timer.id, "fr", "minuteur"}}) {
    ASSERT_TRUE(upsert_term(conn(), k, country, phrase, TermSource::Verbatim, {}));
  }
  // Snapshots with no country or store given count as Apple pages in us, as the expected result
  // shows.
  store_snapshot(conn(), {.phrase = "sleep", .day = "2024-05-01", .volume = 10});
  store_snapshot(conn(), {.phrase = "sleep", .day = "2024-05-02", .volume = 20});
  store_snapshot(conn(), {.phrase = "schlaf", .day = "2024-05-01", .country = "de", .volume = 30});
  // The timer page is older and has no volume, but it is still the newest page for that term.
  store_snapshot(conn(), {.phrase = "timer", .day = "2024-04-01"});
  store_snapshot(conn(), {.phrase = "minuteur", .day = "2024-05-01", .country = "fr"});
  // zeit has a page only in the Google store, so the Apple project's de term for timer gets none.
  store_snapshot(conn(),
                 {.phrase = "zeit", .day = "2024-05-01", .country = "de", .store = Store::Google});

  using Entry = std::tuple<std::int64_t, std::string, std::string, std::optional<std::uint8_t>>;
  std::vector<Entry> got;
  for (const ProjectPage& page : ok(latest_project_pages(conn(), p.id))) {
    got.emplace_back(page.keyword_id, page.country, page.phrase, page.volume);
  }
  // sleep in us takes the 2024-05-02 page with volume 20, and timer reports its page's phrase
  // despite the case difference. The fr and Google pages are left out.
  EXPECT_EQ(got, (std::vector<Entry>{{sleep.id, "us", "sleep", 20},
                                     {sleep.id, "de", "schlaf", 30},
                                     {timer.id, "us", "timer", std::nullopt}}));
}

TEST_F(ProjectPagesTest, AppRankIsTheFirstMatchOfTheProjectsApp) {
  struct Case {
    std::string result_ids;
    std::optional<std::uint32_t> rank;
  };
  // Rank is 1-based and counts only the first match. The escaped id in the last case matches once
  // the JSON is decoded, giving rank 2.
  const std::vector<Case> cases = {
      {R"(["me","a"])", 1},           {R"(["a","b","me"])", 3}, {R"(["a","me","b","me"])", 2},
      {R"(["a","b"])", std::nullopt}, {"[]", std::nullopt},     {R"(["a","m\u0065"])", 2},
  };
  std::vector<std::string> phrases;
  for (std::size_t i = 0; i < cases.size(); ++i) phrases.push_back("search " + std::to_string(i));
  const std::int64_t mine = project("me", {"us"}, phrases);
  // Both projects share the phrases and pages, but the brainstorm one has no app id, so no page
  // can rank it.
  const std::int64_t brainstorm = project(std::nullopt, {"us"}, phrases);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    store_snapshot(conn(),
                   {.phrase = phrases[i], .day = "2024-05-01", .result_ids = cases[i].result_ids});
  }
  const auto pages = ok(latest_project_pages(conn(), mine));
  ASSERT_EQ(pages.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(pages[i].app_rank, cases[i].rank) << cases[i].result_ids;
  }
  for (const ProjectPage& page : ok(latest_project_pages(conn(), brainstorm))) {
    EXPECT_EQ(page.app_rank, std::nullopt) << page.phrase;
  }
}

TEST_F(ProjectPagesTest, KeepTheFirstTenCardsSharingEqualOnes) {
  const std::int64_t p = project("me", {"us", "gb"}, {"sleep", "alarm"});
  // Twelve cards are stored for sleep in us, two above the number kept.
  store_snapshot(conn(), {.phrase = "sleep", .day = "2024-05-01", .top = cards_json(12)});
  // The same ids with other rating counts: other cards.
  store_snapshot(
      conn(),
      {.phrase = "sleep", .day = "2024-05-01", .country = "gb", .top = cards_json(3, "app", 7)});
  store_snapshot(conn(), {.phrase = "alarm", .day = "2024-05-01", .top = cards_json(2)});
  const auto pages = ok(latest_project_pages(conn(), p));
  ASSERT_EQ(pages.size(), 3u);
  ASSERT_EQ(pages[0].top.size(), kProjectPageCards);
  EXPECT_EQ(pages[0].top[9]->id, "app9");
  ASSERT_EQ(pages[1].top.size(), 3u);
  EXPECT_EQ(pages[1].top[0]->rating_count, 7u);
  // top holds pointers, so EXPECT_EQ and EXPECT_NE compare identity. The same ids with
  // rating_count 7 are separate cards, while alarm's first two cards equal sleep's and are the
  // same objects.
  EXPECT_NE(pages[1].top[0], pages[0].top[0]);
  ASSERT_EQ(pages[2].top.size(), 2u);
  EXPECT_EQ(pages[2].top[1], pages[0].top[1]);
}

TEST_F(ProjectPagesTest, UnreadableStoredValuesFailAsTheSnapshotReadsFail) {
  ASSERT_TRUE(sql_of(conn()).execute("PRAGMA ignore_check_constraints = ON"));
  const std::vector<StoredSnapshot> bad = storage::testing::unreadable_snapshots();
  // The pages' columns start two further along the row.
  const auto shifted = [](const std::string& message) {
    const std::string_view word = "column ";
    for (std::size_t at = message.find(word); at != std::string::npos;
         at = message.find(word, at + 1)) {
      const std::size_t digits = at + word.size();
      const std::size_t end =
          std::min(message.find_first_not_of("0123456789", digits), message.size());
      // A 'column ' not followed by a digit is skipped, and the search resumes one character
      // later.
      if (end == digits) continue;
      return message.substr(0, digits) +
             std::to_string(std::stoi(message.substr(digits, end - digits)) + 2) +
             message.substr(end);
    }
    return message;
  };
  std::vector<std::string> phrases;
  for (const StoredSnapshot& s : bad) phrases.push_back(s.phrase);
  const std::int64_t p = project("me", {"us"}, phrases);
  // Each bad row is stored alone and deleted before the next, so both reads fail on that row only.
  for (const StoredSnapshot& s : bad) {
    const std::int64_t row = store_snapshot(conn(), s);
    const auto single = latest_snapshot(conn(), Store::Apple, "us", s.phrase);
    ASSERT_FALSE(single) << s.phrase;
    const auto pages = latest_project_pages(conn(), p);
    ASSERT_FALSE(pages) << s.phrase;
    EXPECT_EQ(pages.error().message(), shifted(single.error().message()));
    ASSERT_TRUE(sql_of(conn()).execute("DELETE FROM serp_snapshots WHERE id = ?1", row));
  }
}

}  // namespace
}  // namespace storage::repos
