/*
 * Tests the set-up job that fills a newly added project from its store. It fills the card (name,
 * developer, icon, store URL, genre), one listing in the market's locale, a first keyword with
 * market phrases, and a queued check. Each test scripts the fake server's answers and adds a
 * project with insert_new_project. It then runs the set-up through run_job_task or by calling
 * setup_project or setup_project_job directly. Finally it reads the project, listings, keywords
 * and active jobs back from the database. The cases cover both stores, control characters in store
 * names, unknown apps, missing or partial pages, and a console account that reads the listings.
 */
#include "engine/workflows/setup_project_job.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/db_reads.h"
#include "engine/dispatch/dispatch.h"
#include "engine/jobs/job_task_json.h"
#include "engine/workflows/project_create.h"
#include "engine/workflows/run_job_task.h"
#include "engine/workflows/setup_project.h"
#include "libs/engine/tests/app_store_answers.h"
#include "libs/engine/tests/store_fixture.h"
#include "libs/store-google/tests/play_pages.h"
#include "storage/repos/jobs.h"
#include "storage/repos/listings.h"

namespace engine::workflows {
namespace {

namespace repos = storage::repos;
using quor_core::Store;
using storage::testing::ok;

using testing::focus_timer_page;
using testing::kFocusTimerId;
using testing::kFocusTimerPagePath;
using testing::kLookupPath;

// kLookup is the fixture's lookup answer for the Focus Timer app. kNoApp is a lookup with zero
// results, so the Apple store does not know the app.
const std::string kLookup = testing::focus_timer_lookup();
const std::string kNoApp = R"({"resultCount": 0, "results": []})";

class SetupProjectTest : public testing::StoreEngineTest {
 protected:
  // Returns the new project id. On failure it records a test failure and returns 0, so the
  // following steps still run.
  std::int64_t add(Store store, std::string link, std::vector<std::string> markets = {"us"}) {
    auto id = insert_new_project(
        *engine_, {.store = store, .app_id_or_url = std::move(link), .markets = markets});
    EXPECT_TRUE(id) << id.error().message;
    return id.value_or(0);
  }

  std::expected<void, ApiError> run_job(const jobs::JobTask& task) {
    // Runs the task in-line, not through the job pump. Any job it queues therefore stays in the
    // active list that queued_tasks reads.
    const jobs::JobCtx ctx(engine_, {}, 0);
    return workflows::run_job_task(ctx, task, *engine_->asset_bundle());
  }
  std::expected<void, ApiError> run_setup(std::int64_t project_id) {
    return run_job(jobs::task::SetupProject{project_id, true});
  }

  repos::Project project(std::int64_t id) { return load_project(*engine_, id).value(); }

  std::vector<repos::ListingRow> listings(std::int64_t id) {
    // value() throws if the database lock cannot be taken, which ends the test.
    auto lock = engine_->db().lock().value();
    return ok(repos::list_listings(*lock, id));
  }

  std::vector<std::string> keyword_labels(std::int64_t id) {
    std::vector<std::string> labels;
    const auto keywords = list_project_keywords(*engine_, id).value();
    for (const auto& keyword : keywords) {
      labels.push_back(keyword.label);
    }
    return labels;
  }

  // The payloads of the queued jobs.
  std::vector<std::string> queued_tasks() {
    auto lock = engine_->db().lock().value();
    std::vector<std::string> payloads;
    // Every active job must be manual. A job with no payload shows as an empty string, so a
    // comparison with it fails visibly.
    for (const auto& job : ok(repos::list_active_jobs(*lock))) {
      EXPECT_TRUE(job.manual);
      payloads.push_back(job.payload.value_or(""));
    }
    return payloads;
  }

  // Builds the exact payload of a non-forced check over all markets, with keys in the sorted order
  // nlohmann uses when dumping objects. For example, id 7 gives
  // {"force":false,"markets":null,"project_id":7,"task":"check"}.
  static std::string check_of(std::int64_t id) {
    return R"({"force":false,"markets":null,"project_id":)" + std::to_string(id) +
           R"(,"task":"check"})";
  }
};

TEST_F(SetupProjectTest, AnAppStoreAppGetsItsCardListingKeywordAndFirstCheck) {
  server.on("GET", std::string(kLookupPath), {{200, kLookup}});
  server.on("GET", std::string(kFocusTimerPagePath), {{200, focus_timer_page("Time your focus.")}});
  // There are two markets, yet the listing is read only once, in en-US. The keyword still gets a
  // phrase for each market.
  const std::int64_t id = add(Store::Apple, std::string(kFocusTimerId), {"us", "de"});
  (void)drain_events();

  ASSERT_TRUE(run_setup(id));
  const repos::Project filled = project(id);
  EXPECT_EQ(filled.name, "Focus Timer");
  EXPECT_EQ(filled.developer, "Calm Labs");
  EXPECT_EQ(filled.icon_url, "https://is1-ssl.mzstatic.com/image/focus/128x128bb.jpg");
  EXPECT_EQ(filled.store_url, "https://apps.apple.com/us/app/focus-timer/id571800810");
  EXPECT_EQ(filled.genre, "Productivity");

  const auto page_requests = requests_to(kFocusTimerPagePath);
  ASSERT_EQ(page_requests.size(), 1u);
  // The page is requested in en-US through both the query string and the Accept-Language header.
  EXPECT_EQ(page_requests[0].query, "l=en-US");
  EXPECT_EQ(page_requests[0].header("Accept-Language"), "en-US");
  const auto stored = listings(id);
  ASSERT_EQ(stored.size(), 1u);
  quor_core::Listing want;
  want.locale = "en-US";
  want.title = "Focus Timer";
  want.subtitle = "Deep work";
  want.description = "Time your focus.";
  EXPECT_EQ(stored[0].listing, want);
  EXPECT_EQ(stored[0].source, repos::ListingSource::Public);
  // The fake clock has not moved during the run, so fetched_at equals its current time.
  EXPECT_EQ(stored[0].fetched_at, clock_->now());

  EXPECT_EQ(keyword_labels(id), std::vector<std::string>{"focus timer"});
  EXPECT_EQ(list_project_market_phrases(*engine_, id).value(),
            (std::vector<repos::MarketPhrase>{{"de", "focus timer"}, {"us", "focus timer"}}));
  EXPECT_EQ(queued_tasks(), std::vector<std::string>{check_of(id)});
  // The last event is a StateChanged that names the project id as a string.
  EXPECT_EQ(drain_events().back(), EngineEvent(StateChanged{std::vector{std::to_string(id)}}));
}

TEST_F(SetupProjectTest, APlayListingIsStoredUnderTheMarketsListingLocale) {
  store_google::testing::App app{"com.calm.focus", "Calm Focus"};
  app.developer = "Calm Labs";
  app.short_description = "Focus in <b>minutes</b>";
  app.description = "Long text.";
  app.icon_url = "https://icons.example.com/calm.png";  // not a store host
  server.on("GET", std::string(testing::kPlayDetailsPath),
            {{200, store_google::testing::details_page(app)}});
  const std::int64_t id = add(
      Store::Google, "https://play.google.com/store/apps/details?id=com.calm.focus&gl=de", {"de"});

  ASSERT_TRUE(run_setup(id));
  // One page gives both the card and the listing.
  const auto page_requests = requests_to(testing::kPlayDetailsPath);
  ASSERT_EQ(page_requests.size(), 1u);
  // The market de becomes hl=de and gl=DE in the query, and the stored listing's locale becomes
  // de-DE.
  EXPECT_EQ(page_requests[0].query, "id=com.calm.focus&hl=de&gl=DE");
  const repos::Project filled = project(id);
  EXPECT_EQ(filled.name, "Calm Focus");
  EXPECT_EQ(filled.developer, "Calm Labs");
  // An icon hosted off the store is dropped, so icon_url stays empty.
  EXPECT_EQ(filled.icon_url, std::nullopt);
  // The stored URL keeps only the id and drops the gl parameter that the added link carried.
  EXPECT_EQ(filled.store_url, "https://play.google.com/store/apps/details?id=com.calm.focus");

  const auto stored = listings(id);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].listing.locale, "de-DE");
  EXPECT_EQ(stored[0].listing.title, "Calm Focus");
  // The <b> markup in the short description is stripped to plain text.
  EXPECT_EQ(stored[0].listing.short_description, "Focus in minutes");
  EXPECT_EQ(stored[0].listing.description, "Long text.");
  EXPECT_EQ(stored[0].listing.subtitle, std::nullopt);
  // The first keyword comes from the listing the market reads.
  EXPECT_EQ(keyword_labels(id), std::vector<std::string>{"calm focus"});
  EXPECT_EQ(queued_tasks(), std::vector<std::string>{check_of(id)});
}

// A NUL or a direction override from the store is dropped before the names
// are stored (a tab becomes a space).
TEST_F(SetupProjectTest, ControlCharactersOfTheStoresNamesAreNotStored) {
  server.on("GET", std::string(kLookupPath), {{200, R"({"resultCount": 1, "results": [{
      "trackId": 571800810, "trackName": "Focus\u0000 Timer\u202E",
      "artistName": "\u202eCalm\u0000 Labs", "primaryGenreName": "Produc\u2066tivity"}]})"}});
  server.on("GET", std::string(kFocusTimerPagePath), {{200, R"(<html><script
      id="serialized-server-data">{"data": [{"data": {"lockup": {"adamId": "571800810",
      "title": "Focus\u0000 Timer\u202e", "subtitle": "Deep\u202e\twork"}}}]}</script></html>)"}});
  const std::int64_t id = add(Store::Apple, std::string(kFocusTimerId));

  ASSERT_TRUE(run_setup(id));
  const repos::Project filled = project(id);
  EXPECT_EQ(filled.name, "Focus Timer");
  EXPECT_EQ(filled.developer, "Calm Labs");
  EXPECT_EQ(filled.genre, "Productivity");
  const auto stored = listings(id);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].listing.title, "Focus Timer");
  EXPECT_EQ(stored[0].listing.subtitle, "Deep work");
  // The keyword is derived from the cleaned title, so it carries none of the stripped characters.
  EXPECT_EQ(keyword_labels(id), std::vector<std::string>{"focus timer"});
}

// A store name that held nothing but such characters names nothing: the
// project keeps the name it had.
TEST_F(SetupProjectTest, AStoreNameOfControlsOnlyLeavesTheProjectsName) {
  server.on("GET", std::string(kLookupPath), {{200, R"({"resultCount": 1, "results": [{
      "trackId": 571800810, "trackName": "\u0000\u202e"}]})"}});
  server.on("GET", std::string(kFocusTimerPagePath), {{200, focus_timer_page("")}});
  const std::int64_t id = add(Store::Apple, std::string(kFocusTimerId));

  ASSERT_TRUE(run_setup(id));
  // The name stays the app id the project was added with.
  EXPECT_EQ(project(id).name, kFocusTimerId);
}

TEST_F(SetupProjectTest, AnAppTheStoreDoesNotKnowFailsTheJobAndChangesNothing) {
  server.on("GET", std::string(kLookupPath), {{200, kNoApp}});
  server.on("GET", std::string(kFocusTimerPagePath), {{404}});
  server.on("GET", std::string(testing::kPlayDetailsPath), {{404}});
  struct Case {
    Store store;
    std::string app_id;
    std::string message;
  };
  const std::vector<Case> cases = {
      {Store::Apple, std::string(kFocusTimerId), "not found: 571800810"},
      {Store::Google, "com.gone.app", "Google Play has no app or page for com.gone.app"},
  };
  // Each store gets its own project. An unknown app fails with NotFound and leaves the name,
  // listings and keywords as they were after adding.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.app_id);
    const std::int64_t id = add(c.store, c.app_id);
    EXPECT_EQ(run_setup(id), std::unexpected(ApiError(ErrorCode::NotFound, c.message)));
    EXPECT_EQ(project(id).name, c.app_id);
    EXPECT_TRUE(listings(id).empty());
    EXPECT_TRUE(keyword_labels(id).empty());
  }
  // Neither failed set-up queues a first check.
  EXPECT_TRUE(queued_tasks().empty());
}

TEST_F(SetupProjectTest, APageWithoutADescriptionStoresTheTextsItHas) {
  server.on("GET", std::string(kLookupPath), {{200, kLookup}});
  server.on("GET", std::string(kFocusTimerPagePath), {{200, focus_timer_page("")}});
  const std::int64_t id = add(Store::Apple, std::string(kFocusTimerId));

  ASSERT_TRUE(run_setup(id));
  const auto stored = listings(id);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].listing.title, "Focus Timer");
  EXPECT_EQ(stored[0].listing.subtitle, "Deep work");
  // An empty description on the page is stored as no description, not as an empty string.
  EXPECT_EQ(stored[0].listing.description, std::nullopt);
  EXPECT_EQ(queued_tasks(), std::vector<std::string>{check_of(id)});
}

TEST_F(SetupProjectTest, AnUnreadablePageGivesAListingFromTheCardUnlessOneIsStored) {
  server.on("GET", std::string(kLookupPath), {{200, kLookup}});
  // The page answers 404, so the listing can only come from the lookup card: locale and title,
  // with no subtitle.
  server.on("GET", std::string(kFocusTimerPagePath), {{404}});
  const std::int64_t id = add(Store::Apple, std::string(kFocusTimerId));

  ASSERT_TRUE(run_setup(id));
  auto stored = listings(id);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].listing.locale, "en-US");
  EXPECT_EQ(stored[0].listing.title, "Focus Timer");
  EXPECT_EQ(stored[0].listing.subtitle, std::nullopt);

  // A later set-up keeps the listing it finds, whenever it was read.
  clock_->advance(std::chrono::hours(1));
  // Calls setup_project directly with a null console reader. Its fetched_at, checked one hour
  // later, is unchanged, so the existing listing was not rewritten.
  ASSERT_TRUE(setup_project(*engine_, project(id), nullptr));
  EXPECT_EQ(listings(id).at(0).fetched_at, stored[0].fetched_at);
}

TEST_F(SetupProjectTest, AnAddedAppIsSetUpByItsQueuedJobWhichQueuesTheFirstCheck) {
  server.on("GET", std::string(kLookupPath), {{200, kLookup}});
  server.on("GET", std::string(kFocusTimerPagePath), {{200, focus_timer_page("Time your focus.")}});
  // Adding through the dispatcher only queues the set-up job. The test then decodes that job's
  // payload and runs it itself.
  ASSERT_TRUE(
      dispatch_action(*engine_,
                      api::ProjectAdd{.store = Store::Apple,
                                      .app_id_or_url = std::string(testing::kFocusTimerLink),
                                      .markets = std::vector<std::string>{"us"}},
                      /*from_agent=*/false, {}));
  const std::vector<std::string> queued = queued_tasks();
  ASSERT_EQ(queued.size(), 1u);
  const auto setup = jobs::read_job_task(nlohmann::json::parse(queued[0]));
  ASSERT_TRUE(setup) << setup.error().text;
  // std::get throws if the decoded task is not a SetupProject.
  const std::int64_t id = std::get<jobs::task::SetupProject>(*setup).project_id;

  ASSERT_TRUE(run_job(*setup));
  EXPECT_EQ(project(id).name, "Focus Timer");
  EXPECT_EQ(keyword_labels(id), std::vector<std::string>{"focus timer"});
  // The set-up job itself ran outside the pump, so it is still listed.
  EXPECT_EQ(queued_tasks(), (std::vector<std::string>{queued[0], check_of(id)}));
}

// Stands in for the console clients: reaches the app from one account and
// reads two locales.
class ConsoleStub final : public ConsoleListingReader {
 public:
  // Only the account whose keychain_ref equals reaching_ref counts as reaching the app.
  explicit ConsoleStub(std::string reaching_ref) : reaching_ref_(std::move(reaching_ref)) {}

  std::expected<bool, ApiError> reaches_app(const repos::ConsoleAccountRow& account,
                                            const repos::Project&) const override {
    return account.keychain_ref == reaching_ref_;
  }
  std::expected<std::vector<quor_core::Listing>, ApiError> read_listings(
      const repos::ConsoleAccountRow& account, const repos::Project&) const override {
    // Other accounts read no listings. The reaching account gives de-DE with no title and en-US
    // titled Focus Timer Pro.
    if (account.keychain_ref != reaching_ref_) return std::vector<quor_core::Listing>{};
    quor_core::Listing de, us;
    de.locale = "de-DE";
    us.locale = "en-US";
    us.title = "Focus Timer Pro";
    return std::vector{de, us};
  }

 private:
  std::string reaching_ref_;
};

TEST_F(SetupProjectTest, AnOwnAppIsLinkedToTheAccountReachingItAndReadFromItsConsole) {
  server.on("GET", std::string(kLookupPath), {{200, kLookup}});
  const std::int64_t id = add(Store::Apple, std::string(kFocusTimerId));
  std::int64_t reaching = 0;
  {
    auto lock = engine_->db().lock().value();
    // Two accounts are inserted, and reaching keeps the id of the last one, asc-2, which is the
    // one the stub reaches.
    for (const char* ref : {"asc-1", "asc-2"}) {
      reaching =
          ok(repos::insert_console_account(*lock, Store::Apple, {ref, ref}, clock_->now())).id;
    }
  }

  const jobs::JobCtx ctx(engine_, {}, 0);
  const ConsoleStub console("asc-2");
  ASSERT_TRUE(setup_project_job(ctx, *engine_->asset_bundle(), project(id), {id, true}, &console));
  EXPECT_EQ(project(id).console_account_id, reaching);
  const auto stored = listings(id);
  ASSERT_EQ(stored.size(), 2u);
  // Console listings replace the public page, which is never fetched.
  EXPECT_EQ(stored[0].source, repos::ListingSource::Console);
  EXPECT_EQ(stored[1].listing.title, "Focus Timer Pro");
  EXPECT_TRUE(requests_to(kFocusTimerPagePath).empty());
  // The keyword comes from the console's en-US title, not from the lookup's name.
  EXPECT_EQ(keyword_labels(id), std::vector<std::string>{"focus timer pro"});
}

}  // namespace
}  // namespace engine::workflows
