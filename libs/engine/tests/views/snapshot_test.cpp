/*
 * Seeds projects, keywords, stored result pages, optimizer states and jobs through the storage
 * repos while the fixture holds the database lock. It then drops the lock and checks what
 * get_snapshot and to_value report: each project's card with its counts, the folders in position
 * order, the part of the job list that is shown, and the app settings. All helpers share one held
 * lock and one clock, so every row is stamped with the same now(). Each test must call release()
 * before get_snapshot runs on the engine.
 */
#include "engine/views/snapshot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/settings/settings_storage.h"
#include "libs/engine/tests/api_decl_json.h"
#include "libs/engine/tests/engine_fixture.h"
#include "libs/storage/tests/snapshot_rows.h"
#include "libs/storage/tests/test_sql.h"
#include "storage/repos/jobs.h"
#include "storage/repos/keywords.h"
#include "storage/repos/optimizer_state.h"
#include "storage/repos/project_markets.h"
#include "storage/repos/projects.h"
#include "storage/repos/terms.h"

namespace engine::views {
namespace {

namespace repos = storage::repos;
using nlohmann::json;
using quor_core::Store;
using storage::testing::ok;

// Ten other apps, then `app_id` at `rank` (1-based), as a stored result list.
std::string results_with(const std::string& app_id, int rank) {
  // For rank 10 the loop adds other1 through other9 and then app_id, so app_id sits at index 9,
  // the tenth entry; rank 1 yields just [app_id].
  json ids = json::array();
  for (int i = 1; i < rank; ++i) ids.push_back("other" + std::to_string(i));
  ids.push_back(app_id);
  return ids.dump();
}

class SnapshotTest : public testing::EngineTest {
 protected:
  // The lock is taken once and kept in lock_ for the whole seeding phase; a failed lock is
  // reported by EXPECT_TRUE, but construction goes on with lock_ empty.
  SnapshotTest() {
    auto lock = engine_->db().lock();
    EXPECT_TRUE(lock);
    if (lock) lock_.emplace(*std::move(lock));
  }

  // Valid only while lock_ holds a value, that is after a successful lock in the constructor and
  // before release().
  storage::Connection& conn() { return **lock_; }
  quor_core::TimePoint now() const { return clock_->now(); }

  // Inserts the project row, then sets its market list; the expected card lists markets in the
  // order passed here, as ["us", "gb"] for Photo shows.
  std::int64_t project(Store store, repos::ProjectKind kind, std::string name,
                       std::optional<std::string> app_id, std::string main_country,
                       std::optional<std::int64_t> folder, std::vector<std::string> markets) {
    repos::NewProject fresh(store, kind, std::move(name), std::move(main_country));
    fresh.store_app_id = std::move(app_id);
    fresh.folder_id = folder;
    const std::int64_t id = ok(repos::insert_project(conn(), fresh, now())).id;
    ok(repos::replace_project_markets(conn(), id, markets));
    return id;
  }

  // A keyword with one phrase per market.
  std::int64_t keyword(std::int64_t project_id, std::string_view label,
                       std::vector<std::pair<std::string, std::string>> terms) {
    // Makes a manual listing keyword, and each pair becomes one upserted term, so repeating a
    // country replaces that market's phrase.
    const std::int64_t id =
        ok(repos::insert_keyword(conn(), project_id, label, repos::KeywordSource::Manual,
                                 quor_core::KeywordSection::Listing, now()))
            .id;
    for (const auto& [country, phrase] : terms) {
      ok(repos::upsert_term(conn(), id, country, phrase, repos::TermSource::Manual, now()));
    }
    return id;
  }

  // Every page is stored for the same day; the store is left to the snapshot row's default, while
  // the Google page below sets it explicitly.
  void page(std::string country, std::string phrase, std::string results) {
    storage::testing::store_snapshot(conn(), {.phrase = std::move(phrase),
                                              .day = "2023-11-14",
                                              .result_ids = std::move(results),
                                              .country = std::move(country)});
  }

  // A job of kind "check"; with no project id it belongs to no card.
  std::int64_t job(std::optional<std::int64_t> project_id) {
    return ok(repos::insert_job(conn(), {.kind = "check", .project_id = project_id}, now())).id;
  }

  // Ends the seeding phase by dropping the held lock.
  void release() { lock_.reset(); }

  std::optional<storage::SharedConnection::Lock> lock_;
};

TEST_F(SnapshotTest, ListsEveryCardFolderAndShownJobWithTheSettings) {
  // Folder ids 4 and 2 have positions 0 and 1, so the expected folder list runs Work then Later,
  // in position order rather than id order.
  ok(storage::testing::test_sql(conn()).execute(
      "INSERT INTO folders (id, name, position, created_at, updated_at) VALUES "
      "(4, 'Work', 0, 0, 0), (2, 'Later', 1, 0, 0)"));
  const std::int64_t photo =
      project(Store::Apple, repos::ProjectKind::Mine, "Photo", "111", "us", {}, {"us", "gb"});
  const std::int64_t idea =
      project(Store::Apple, repos::ProjectKind::Brainstorm, "Idea", {}, "us", 4, {"us"});
  const std::int64_t rival =
      project(Store::Google, repos::ProjectKind::Competitor, "Rival", "com.rival", "de", 4, {"gb"});
  // The http icon comes back as iconUrl null, while the Play icon's upper-case HTTPS scheme and
  // host come back in lower case.
  repos::ProjectPatch photo_card;
  photo_card.developer = std::optional<std::string>("Ann");
  photo_card.icon_url = std::optional<std::string>("http://is1-ssl.mzstatic.com/a.png");
  ok(repos::update_project_row(conn(), photo, photo_card, now()));
  repos::ProjectPatch rival_card;
  rival_card.icon_url = std::optional<std::string>("HTTPS://PLAY-LH.googleusercontent.com/i");
  ok(repos::update_project_row(conn(), rival, rival_card, now()));
  // The 500 ms past now() do not show in checkedAt, which is rendered to whole seconds as
  // 2023-11-14T22:13:20Z.
  ok(repos::set_project_last_checked(conn(), photo, now() + std::chrono::milliseconds(500)));

  // Ranked 10th in the main market: counts, for each of the two keywords
  // sharing the phrase (one search).
  keyword(photo, "photo editor", {{"us", "photo editor"}, {"gb", "photo editor"}});
  keyword(photo, "photo editors", {{"us", "photo editor"}});
  page("us", "photo editor", results_with("111", 10));
  keyword(photo, "video editor", {{"us", "video editor"}});
  page("us", "video editor", results_with("111", 11));
  // First, but in another market.
  keyword(photo, "photo app", {{"us", "photo app"}, {"gb", "photo app"}});
  page("gb", "photo app", results_with("111", 1));
  // The page found for it spells the phrase differently: it ranks the
  // keyword, but is not a check of the phrase.
  keyword(photo, "photo case", {{"us", "Photo Case"}});
  page("us", "photo case", results_with("111", 1));
  // A hidden keyword drops out of keywordCount, top10Count and both phrase counts, even with a
  // rank-1 page.
  const std::int64_t hidden = keyword(photo, "hidden", {{"us", "hidden"}});
  ok(repos::set_keyword_hidden(conn(), hidden, true, now()));
  page("us", "hidden", results_with("111", 1));
  // Brainstorm projects have no app to rank; the competitor's main market
  // is not one of its markets.
  keyword(idea, "idea", {{"us", "idea"}});
  page("us", "idea", results_with("111", 1));
  // Rival's only phrase is for gb, while its page is stored for de and the Google store, so it
  // stays one unchecked phrase.
  keyword(rival, "rival", {{"gb", "rival"}});
  storage::testing::store_snapshot(conn(), {.phrase = "rival",
                                            .day = "2023-11-14",
                                            .result_ids = results_with("com.rival", 1),
                                            .country = "de",
                                            .store = Store::Google});

  // Photo's saved step shows as auditStep "options"; Rival's "dancing" and Idea's missing state
  // both show as "idle".
  ok(repos::save_optimizer_state(conn(), photo, json{{"state", {{"step", "options"}}}}, now()));
  ok(repos::save_optimizer_state(conn(), rival, json{{"state", {{"step", "dancing"}}}}, now()));

  std::vector<std::string> finished;
  // Twelve finished jobs for Rival; each id is put at the front of finished, so finished ends up
  // newest first.
  for (int i = 0; i < 12; ++i) {
    const std::int64_t id = job(rival);
    ok(repos::claim_job(conn(), id, now()));
    ok(repos::finish_job(conn(), id, repos::JobState::Done, std::nullopt, now()));
    finished.insert(finished.begin(), std::to_string(id));
  }
  // One queued job on Idea and one claimed job on Photo make both cards busy; Rival has only
  // finished jobs and is not busy.
  const std::int64_t queued = job(idea);
  const std::int64_t running = job(photo);
  ok(repos::claim_job(conn(), running, now()));
  release();

  const auto snapshot = get_snapshot(*engine_);
  ASSERT_TRUE(snapshot) << snapshot.error().message;
  const json value = to_value(*snapshot);
  EXPECT_TRUE(api::matches_declaration("Snapshot", value));
  EXPECT_TRUE(api::matches_declaration("ProjectSummary", value["projects"][0]));
  EXPECT_TRUE(api::matches_declaration("Folder", value["folders"][0]));
  EXPECT_TRUE(api::matches_declaration("Job", value["jobs"][0]));

  // Photo: six keywords minus the hidden one give keywordCount 5. top10Count 3 is photo editor and
  // photo editors at rank 10 plus photo case at rank 1; video editor (rank 11) and photo app
  // (first only in gb) miss. Its unhidden market phrases are us/gb photo editor, us video editor,
  // us/gb photo app and us Photo Case. Three of them have pages (us photo editor, us video editor,
  // gb photo app) and three do not.
  EXPECT_EQ(value["projects"], json::parse(R"([
    {"id": "1", "store": "apple", "kind": "mine", "name": "Photo", "appId": "111", "iconUrl": null,
     "developer": "Ann", "folderId": null, "order": 0, "markets": ["us", "gb"],
     "mainMarket": "us", "brief": null, "autoCheck": "inherit", "keywordCount": 5,
     "top10Count": 3, "checkedAt": "2023-11-14T22:13:20Z", "busy": true, "checkedPhrases": 3,
     "uncheckedPhrases": 3, "auditStep": "options"},
    {"id": "2", "store": "apple", "kind": "brainstorm", "name": "Idea", "appId": null,
     "iconUrl": null, "developer": null, "folderId": "4", "order": 0, "markets": ["us"],
     "mainMarket": "us", "brief": null, "autoCheck": "inherit", "keywordCount": 1,
     "top10Count": 0, "checkedAt": null, "busy": true, "checkedPhrases": 1,
     "uncheckedPhrases": 0, "auditStep": "idle"},
    {"id": "3", "store": "google", "kind": "competitor", "name": "Rival", "appId": "com.rival",
     "iconUrl": "https://play-lh.googleusercontent.com/i", "developer": null, "folderId": "4",
     "order": 1, "markets": ["gb"], "mainMarket": "de", "brief": null, "autoCheck": "inherit",
     "keywordCount": 1, "top10Count": 0, "checkedAt": null, "busy": false,
     "checkedPhrases": 0, "uncheckedPhrases": 1, "auditStep": "idle"}
  ])"));
  EXPECT_EQ(value["folders"], json::parse(R"([{"id": "4", "name": "Work", "order": 0},
                                               {"id": "2", "name": "Later", "order": 1}])"));
  std::vector<std::string> job_ids;
  // The shown order is the running job, then the queued one, then only the ten newest of the
  // twelve finished ones.
  for (const auto& shown : value["jobs"]) job_ids.push_back(shown["id"]);
  std::vector<std::string> expected = {std::to_string(running), std::to_string(queued)};
  expected.insert(expected.end(), finished.begin(), finished.begin() + 10);
  EXPECT_EQ(job_ids, expected);
  EXPECT_EQ(value["jobs"][0]["status"], "running");
  // The running job's startedAt is the clock time at which it was claimed.
  EXPECT_EQ(value["jobs"][0]["startedAt"], "2023-11-14T22:13:20Z");
  // The snapshot's settings must equal what load_app_settings reads from the same database.
  EXPECT_EQ(snapshot->settings, *settings::load_app_settings(engine_->db()));
}

TEST_F(SnapshotTest, FinishedJobsAreShownOnlyAmongTheNewestOfTheQueue) {
  // Ten jobs are cancelled while still queued, then fifteen more stay queued, for 25 jobs in all.
  for (int i = 0; i < 10; ++i) {
    const std::int64_t id = job(std::nullopt);
    ok(repos::cancel_queued_job(conn(), id, now()));
  }
  for (int i = 0; i < 15; ++i) job(std::nullopt);
  release();

  const auto snapshot = get_snapshot(*engine_);
  ASSERT_TRUE(snapshot) << snapshot.error().message;
  // Only 20 of the 25 jobs appear, and jobs[15] is the last cancelled job, id 10, shown as
  // stopped, so five jobs are left out.
  ASSERT_EQ(snapshot->jobs.size(), 20u);
  EXPECT_EQ(snapshot->jobs[15].status, jobs::JobStatus::Stopped);
  EXPECT_EQ(snapshot->jobs[15].id, "10");
  // No project rows were made, so the card list is empty while the job list is not.
  EXPECT_TRUE(snapshot->projects.empty());
  EXPECT_TRUE(api::matches_declaration("Array<Job>", to_value(*snapshot)["jobs"]));
}

}  // namespace
}  // namespace engine::views
