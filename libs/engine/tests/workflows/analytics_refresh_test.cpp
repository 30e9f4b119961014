// The analytics refresh against fake consoles on 127.0.0.1: App Store
// Connect reports added once, Play Console months replaced, the sync
// record's states, and no day counted twice when a refresh fails half-way
// or two refreshes of one project overlap.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/db_call.h"
#include "engine/commands/command_table.h"
#include "engine/core/console_clients.h"
#include "engine/ipc/command_methods.h"
#include "engine/workflows/analytics_refresh.h"
#include "libs/console-apple/tests/fake_asc.h"
#include "libs/console-google/tests/fake_google.h"
#include "libs/engine/tests/api_decl_json.h"
#include "libs/engine/tests/engine_fixture.h"
#include "libs/storage/tests/test_sql.h"
#include "storage/repos/console_accounts.h"
#include "storage/repos/projects.h"
#include "storage/repos/settings.h"
#include "storage/repos/store_analytics.h"

namespace engine {
namespace {

namespace repos = storage::repos;
using namespace std::chrono;
using console_apple::testing::page;
using console_apple::testing::resource;

// Keys under which the constructor stores each store's credentials in the secrets store; own_app
// uses the one that matches the store as the reference of the console account it inserts.
constexpr std::string_view kAppleRef = "console.apple-1";
constexpr std::string_view kGoogleRef = "console.google-1";
constexpr std::string_view kBucket = "pubsite_prod_rev_0123456789";
// Both the Play app id of the Google projects and the one package listed in the Google secret;
// play_month builds report object names from it.
constexpr std::string_view kPackage = "com.example.app";

// Tab-separated downloads report served gzipped as instance d-1. Its two rows become
// kAppStoreRows: "App Store Search"/US/7 is stored as "search us 0/0/7" and "App Referrer"/FR/2 as
// "app_referrer fr 0/0/2", so the App Store page later totals 7 + 2 = 9 downloads.
constexpr std::string_view kDownloadsFile =
    "Date\tDownload Type\tSource Type\tTerritory\tCounts\n"
    "2023-11-10\tFirst-time download\tApp Store Search\tUS\t7\n"
    "2023-11-10\tRedownload\tApp Referrer\tFR\t2\n";

// The engine's clock stands at 2023-11-14T22:13:20Z.
class RefreshTest : public testing::EngineTest {
 protected:
  // The endpoints must point at the two fake servers before open_engine, since the config is moved
  // into it; every console call the engine makes then lands on 127.0.0.1.
  RefreshTest() {
    EngineConfig config;
    config.console_endpoints.app_store_connect_base = asc_.server.url("/");
    config.console_endpoints.cloud_storage_base = google_.server.url("/");
    config.console_endpoints.oauth_token_url = google_.server.url("/token");
    open_engine(std::move(config));
    // Checked so that a failed secret write shows up here rather than as an unexplained refresh
    // failure later.
    EXPECT_TRUE(secrets_->set(kAppleRef, apple_secret_text(asc_.secret())));
    EXPECT_TRUE(secrets_->set(kGoogleRef,
                              google_secret_text({google_.key_json(), {std::string(kPackage)}})));
  }

  // Runs fn through with_db and reports the storage error's message when it fails, so a test can
  // read the value directly.
  template <typename Fn>
  auto db(Fn&& fn) {
    auto result = with_db(engine_->db(), std::forward<Fn>(fn));
    EXPECT_TRUE(result.has_value()) << (result ? "" : result.error().message);
    return *std::move(result);
  }

  // An own app bound to a console account of its store.
  std::int64_t own_app(quor_core::Store store, std::string app_id,
                       repos::ProjectKind kind = repos::ProjectKind::Mine, bool account = true) {
    // An empty app_id leaves the store app id unset. With account set, the first console account
    // of the store is reused and one is inserted only if none exists, so every own_app of one
    // store shares one account; the bucket test relies on that.
    return db([&](storage::Connection& conn) -> std::expected<std::int64_t, storage::StorageError> {
      repos::NewProject project(store, kind, "App", "us");
      if (!app_id.empty()) project = project.with_store_app_id(app_id);
      if (account) {
        const std::string ref(store == quor_core::Store::Apple ? kAppleRef : kGoogleRef);
        auto found = TRY(repos::list_console_accounts(conn, store));
        project.console_account_id =
            found.empty()
                ? TRY(repos::insert_console_account(conn, store, {"Account", ref}, clock_->now()))
                      .id
                : found.front().id;
      }
      // The new project's id, which refresh and sync take as the project key.
      return TRY(repos::insert_project(conn, project, clock_->now())).id;
    });
  }

  // nullopt when the project has no sync record; tests use that to check that a refresh or a
  // bucket connection left nothing behind.
  std::optional<repos::AnalyticsSync> sync(std::int64_t project) {
    return db([&](storage::Connection& conn) { return repos::get_analytics_sync(conn, project); });
  }

  // "day source country impressions/page views/downloads" of every row.
  std::vector<std::string> stored(std::int64_t project) {
    // The range is wide enough to cover any day a test stores.
    const auto rows = db([&](storage::Connection& conn) {
      return repos::analytics_rows_between(conn, project, 2000y / 1 / 1, 2100y / 1 / 1);
    });
    std::vector<std::string> lines;
    for (const auto& r : rows) {
      // One line per row, for example "2023-11-10 search us 0/0/7" for 0 impressions, 0 page views
      // and 7 downloads.
      lines.push_back(storage::format_day(r.day) + " " + r.source + " " + r.country + " " +
                      std::to_string(r.impressions) + "/" + std::to_string(r.page_views) + "/" +
                      std::to_string(r.downloads));
    }
    return lines;
  }

  // Calls the workflow directly with the id as decimal text; on success the value is the refreshed
  // project's id, as the App Store test asserts.
  std::expected<std::int64_t, ApiError> refresh(std::int64_t project) {
    return workflows::refresh_store_analytics(*engine_, std::to_string(project));
  }

  // App Store Connect with one report request whose downloads report has
  // the one daily instance "d-1", its file served after `delay`.
  void asc_reports(milliseconds delay = {}) {
    // Answers every step of the report chain: request req-1, its reports, the downloads report's
    // daily instance d-1, the instance's one segment and finally the file that segment's url
    // points at.
    auto& server = asc_.server;
    server.on("GET", "/v1/apps/app-1/analyticsReportRequests",
              {{200, page({resource("analyticsReportRequests", "req-1",
                                    {{"stoppedDueToInactivity", false}})})}});
    // Two replies are queued for the reports list: an empty page and one naming the downloads
    // report.
    server.on(
        "GET", "/v1/analyticsReportRequests/req-1/reports",
        {{200, page({})},
         {200,
          page({resource("analyticsReports", "r-dl", {{"name", "App Downloads Standard"}})})}});
    server.on("GET", "/v1/analyticsReports/r-dl/instances",
              {{200, page({resource("analyticsReportInstances", "d-1",
                                    {{"processingDate", "2023-11-10"}})})}});
    server.on("GET", "/v1/analyticsReportInstances/d-1/segments",
              {{200, page({resource("analyticsReportSegments", "d-1-s0",
                                    {{"url", server.url("/files/d-1.gz")}})})}});
    // The delay holds a refresh inside this download, so the overlap test can start a second
    // refresh while the first is still waiting.
    server.on("GET", "/files/d-1.gz",
              {{200,
                console_apple::testing::gzip(kDownloadsFile),
                {{"Content-Type", "application/octet-stream"}},
                delay}});
  }

  // Counts requests for the report file; each matching path adds 1 through the bool-to-size
  // conversion.
  std::size_t file_downloads() const {
    std::size_t n = 0;
    for (const auto& request : asc_.server.requests()) n += request.path == "/files/d-1.gz";
    return n;
  }

  // The "/stats" after the bucket does not end up in the stored setting, which holds only the
  // bucket name. The ASSERT returns only from this helper, not from the calling test.
  void connect_bucket(std::int64_t project) {
    ASSERT_TRUE(workflows::connect_reports_bucket(*engine_, std::to_string(project),
                                                  "gs://" + std::string(kBucket) + "/stats"));
  }

  // The Play report of a month, as Cloud Storage names it.
  void play_month(std::string_view yyyymm, std::vector<fakes::Reply> replies) {
    // The object name is fixed apart from package and month, for example
    // .../o/stats/store_performance/store_performance_com.example.app_202311_country.csv; a month
    // with no handler here gets no report.
    google_.server.on("GET",
                      "/storage/v1/b/" + std::string(kBucket) +
                          "/o/stats/store_performance/store_performance_" + std::string(kPackage) +
                          "_" + std::string(yyyymm) + "_country.csv",
                      std::move(replies));
  }

  console_apple::testing::FakeAsc asc_;
  console_google::testing::FakeGoogle google_;
};

// The byte-order mark and the text in UTF-16 little-endian (ASCII only).
std::string utf16le(std::string_view text) {
  // The bytes FF FE, then each character followed by a zero byte, so "Da" becomes FF FE 'D' 00 'a'
  // 00.
  std::string bytes = "\xFF\xFE";
  // Appends the character and its zero high byte together.
  for (const char c : text) bytes += {c, '\0'};
  return bytes;
}

// The two rows kDownloadsFile yields, in the order stored() returns them.
const std::vector<std::string> kAppStoreRows = {"2023-11-10 app_referrer fr 0/0/2",
                                                "2023-11-10 search us 0/0/7"};

// A competitor, a brainstorm idea with no store id and an own app without a console account are
// each refused with the not-connected error and get no sync record. An unknown id through dispatch
// is NotFound, emits no event, and App Store Connect receives no request at all.
TEST_F(RefreshTest, OnlyOwnAppsWithAConsoleAccountRefreshAndNothingIsWritten) {
  const std::int64_t projects[] = {
      own_app(quor_core::Store::Apple, "111", repos::ProjectKind::Competitor),
      own_app(quor_core::Store::Apple, "", repos::ProjectKind::Brainstorm),
      own_app(quor_core::Store::Apple, "222", repos::ProjectKind::Mine, /*account=*/false),
  };
  for (const std::int64_t project : projects) {
    const auto refreshed = refresh(project);
    ASSERT_FALSE(refreshed);
    EXPECT_EQ(refreshed.error(), workflows::analytics_not_connected_error());
    EXPECT_EQ(to_text(refreshed.error().code), "console_not_connected");
    EXPECT_FALSE(sync(project));
  }
  // Clears events left from setup so the empty check below covers only the dispatch.
  drain_events();
  const auto missing = dispatch(api::AnalyticsRefresh{.project_id = "999"});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, ErrorCode::NotFound);
  EXPECT_TRUE(drain_events().empty());
  EXPECT_TRUE(asc_.server.requests().empty());
}

// Without report requests, the first refresh creates one by POST, records "requested" with the
// waiting message and stores no rows.
TEST_F(RefreshTest, AppStoreGoesFromRequestedToPendingToImportedOnce) {
  const std::int64_t project = own_app(quor_core::Store::Apple, "app-1");
  asc_.server.on("GET", "/v1/apps/app-1/analyticsReportRequests", {{200, page({})}});
  asc_.server.on(
      "POST", "/v1/analyticsReportRequests",
      {{201, console_apple::testing::single(resource("analyticsReportRequests", "req-1"))}});
  ASSERT_EQ(refresh(project), project);
  EXPECT_EQ(sync(project)->state, "requested");
  EXPECT_EQ(sync(project)->message,
            "App Store Connect is preparing your analytics reports. The first data usually "
            "arrives within 48 hours.");
  EXPECT_TRUE(stored(project).empty());

  // From here the request list names req-1, whose downloads report has data.
  asc_reports();
  drain_events();
  // Through dispatch this time, so the refresh's event can be counted.
  ASSERT_TRUE(dispatch(api::AnalyticsRefresh{.project_id = std::to_string(project)}));
  EXPECT_EQ(drain_events().size(), 1u);  // the project changed
  EXPECT_EQ(stored(project), kAppStoreRows);
  EXPECT_EQ(sync(project)->state, "ok");
  EXPECT_EQ(sync(project)->message, std::nullopt);
  // The imported instance id is remembered, which is what stops the next refresh from importing it
  // again.
  EXPECT_EQ(sync(project)->seen, std::vector<std::string>{"d-1"});

  // The instance is known now: nothing is downloaded or added again.
  ASSERT_TRUE(refresh(project));
  EXPECT_EQ(stored(project), kAppStoreRows);
  // The file was fetched once across both imports.
  EXPECT_EQ(file_downloads(), 1u);
}

// An account that cannot see the app's reports gets 404 from App Store
// Connect: the stored state says what is missing, not "not found".
TEST_F(RefreshTest, AnAppStoreAppWithoutReportsSaysWhatIsMissing) {
  // The 404 keeps NotFound as its code, but the message and the stored error state explain the
  // missing access.
  const std::int64_t project = own_app(quor_core::Store::Apple, "app-1");
  asc_.server.on("GET", "/v1/apps/app-1/analyticsReportRequests",
                 {{404, R"({"errors":[{"status":"404","code":"NOT_FOUND"}]})"}});
  const auto failed = refresh(project);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().code, ErrorCode::NotFound);
  EXPECT_EQ(failed.error().message,
            "App Store Connect has no analytics reports for this app. Check that the API key's "
            "account can see the app's analytics in App Store Connect, then try again.");
  EXPECT_EQ(sync(project)->state, "error");
  EXPECT_EQ(sync(project)->message, failed.error().message);
}

// The temporary trigger aborts any insert of an "ok" sync row, so the import fails after its rows
// were written in the same transaction. Those rows are rolled back and d-1 stays unseen, while the
// error state is still recorded. Once the trigger is dropped, d-1 is imported again and the rows
// appear exactly once.
TEST_F(RefreshTest, AFailureBetweenAddingTheRowsAndRecordingThemCountsNothing) {
  const std::int64_t project = own_app(quor_core::Store::Apple, "app-1");
  asc_reports();
  // The sync record refuses "ok" once: the import fails after its rows
  // were written in the same transaction.
  db([](storage::Connection& conn) {
    return storage::testing::test_sql(conn).execute(
        "CREATE TEMP TRIGGER refuse_ok BEFORE INSERT ON store_analytics_sync "
        "WHEN NEW.state = 'ok' BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  });
  const auto failed = refresh(project);
  ASSERT_FALSE(failed);
  EXPECT_TRUE(stored(project).empty());
  EXPECT_EQ(sync(project)->state, "error");
  EXPECT_EQ(sync(project)->message, failed.error().message);
  EXPECT_TRUE(sync(project)->seen.empty());

  db([](storage::Connection& conn) {
    return storage::testing::test_sql(conn).execute("DROP TRIGGER refuse_ok");
  });
  ASSERT_TRUE(refresh(project));
  EXPECT_EQ(stored(project), kAppStoreRows);
}

// The file is served after 500 ms. Both refreshes succeed, yet the rows are stored once and the
// file is downloaded once.
TEST_F(RefreshTest, OverlappingRefreshesOfOneProjectImportOnce) {
  const std::int64_t project = own_app(quor_core::Store::Apple, "app-1");
  asc_reports(/*delay=*/500ms);
  // Holds a value before the thread assigns the first refresh's result.
  std::expected<std::int64_t, ApiError> first = 0;
  std::thread running([&] { first = refresh(project); });
  // The second starts while the first is in the middle of its requests.
  while (asc_.server.requests().empty()) std::this_thread::yield();
  const auto second = refresh(project);
  running.join();
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  EXPECT_EQ(stored(project), kAppStoreRows);
  EXPECT_EQ(file_downloads(), 1u);
}

// The engine clock stands at 14 November 2023.
TEST_F(RefreshTest, PlayMonthsAreReplacedAndFinalOnesRemembered) {
  const std::int64_t project = own_app(quor_core::Store::Google, std::string(kPackage));
  // Without a bucket the refresh fails and says so in the sync record.
  const auto no_bucket = refresh(project);
  ASSERT_FALSE(no_bucket);
  EXPECT_EQ(no_bucket.error(),
            ApiError::invalid_input("Add the Play Console reports bucket first."));
  EXPECT_EQ(sync(project)->state, "error");
  EXPECT_EQ(sync(project)->message, "Add the Play Console reports bucket first.");

  connect_bucket(project);
  // No month has a report yet.
  ASSERT_TRUE(refresh(project));
  EXPECT_EQ(sync(project)->state, "pending");
  EXPECT_EQ(sync(project)->message,
            "Play Console has not exported store performance reports for this app yet.");

  // Today is 14 November: October is final, November is not.
  play_month("202311", {{200,
                         "Date,Country,Store listing visitors,Store listing acquisitions\n"
                         "2023-11-02,US,40,4\n2023-11-02,US,10,1\n"}});
  // October arrives as UTF-16 with a byte-order mark and still parses.
  play_month("202310", {{200, utf16le("Date,Country,Store listing visitors,Store listing "
                                      "acquisitions\n2023-10-05,GB,8,2\n")}});
  // The first refresh reads both months. The second re-reads November, which is not final, and
  // replaces it rather than adding to it. October was remembered as final after the first refresh,
  // so the second skips it.
  ASSERT_TRUE(refresh(project));
  ASSERT_TRUE(refresh(project));
  // November's two US rows of one day are summed: 40 + 10 = 50 listing visitors as page views and
  // 4 + 1 = 5 acquisitions as downloads, under source "all".
  EXPECT_EQ(stored(project),
            (std::vector<std::string>{"2023-10-05 all gb 0/8/2", "2023-11-02 all us 0/50/5"}));
  EXPECT_EQ(sync(project)->state, "ok");
  EXPECT_EQ(sync(project)->seen, std::vector<std::string>{"m:202310"});
  // Counts requests for October's object by the "_202310_" in its name.
  std::size_t october = 0;
  for (const auto& request : google_.server.requests()) {
    october += request.path.find("_202310_") != std::string::npos;
  }
  // Asked for while it had no report, then once more when it was final.
  EXPECT_EQ(october, 2u);
}

// September answers 503, so the refresh fails with ConsoleError. November and October, read before
// it, stay replaced in storage, but no month is added to the seen list, not even final October.
TEST_F(RefreshTest, APlayFailureKeepsTheMonthsReplacedAndTheSeenListAsItWas) {
  const std::int64_t project = own_app(quor_core::Store::Google, std::string(kPackage));
  connect_bucket(project);
  const std::string header = "Date,Country,Store listing visitors,Store listing acquisitions\n";
  play_month("202311", {{200, header + "2023-11-01,DE,3,1\n"}});
  play_month("202310", {{200, header + "2023-10-01,DE,5,2\n"}});
  play_month("202309", {{503, "busy"}});
  const auto failed = refresh(project);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().code, ErrorCode::ConsoleError);
  EXPECT_EQ(stored(project),
            (std::vector<std::string>{"2023-10-01 all de 0/5/2", "2023-11-01 all de 0/3/1"}));
  EXPECT_EQ(sync(project)->state, "error");
  EXPECT_EQ(sync(project)->message, failed.error().message);
  EXPECT_TRUE(sync(project)->seen.empty());

  // Read again, the replaced months count once.
  play_month("202309", {{404}});
  ASSERT_TRUE(refresh(project));
  EXPECT_EQ(stored(project),
            (std::vector<std::string>{"2023-10-01 all de 0/5/2", "2023-11-01 all de 0/3/1"}));
}

// November's file is delayed so that a second connect_bucket happens mid-refresh. The refresh
// still reports success, yet no rows and no sync record remain afterwards.
TEST_F(RefreshTest, ConnectingABucketDuringARefreshLeavesNothingOfIt) {
  const std::int64_t project = own_app(quor_core::Store::Google, std::string(kPackage));
  connect_bucket(project);
  const std::string header = "Date,Country,Store listing visitors,Store listing acquisitions\n";
  play_month("202311", {{200, header + "2023-11-01,DE,3,1\n", {}, 500ms}});
  play_month("202310", {{200, header + "2023-10-01,DE,5,2\n"}});
  // Holds a value before the thread assigns the refresh's result.
  std::expected<std::int64_t, ApiError> refreshed = 0;
  std::thread running([&] { refreshed = refresh(project); });
  // Connected again while the refresh is in the middle of its downloads.
  while (google_.server.requests().empty()) std::this_thread::yield();
  connect_bucket(project);
  running.join();
  ASSERT_TRUE(refreshed);
  EXPECT_TRUE(stored(project).empty());
  EXPECT_FALSE(sync(project));
}

// Each refusal leaves the stored rows as they were. A successful connection clears only the
// connected project's rows, even though its sibling shares its console account through own_app.
TEST_F(RefreshTest, ConnectingABucketRefusesWhatCannotUseOneAndResetsOnlyThatProject) {
  const std::int64_t apple = own_app(quor_core::Store::Apple, "app-1");
  const std::int64_t loose =
      own_app(quor_core::Store::Google, "com.loose", repos::ProjectKind::Mine, false);
  const std::int64_t play = own_app(quor_core::Store::Google, std::string(kPackage));
  const std::int64_t sibling = own_app(quor_core::Store::Google, "com.example.other");
  // Each case: project, bucket text, and the exact refusal message expected.
  const struct {
    std::int64_t project;
    std::string bucket;
    std::string error;
  } kRefusals[] = {
      {apple, std::string(kBucket), "Only Google Play apps use a reports bucket."},
      {loose, std::string(kBucket),
       "Connect the Play Console service account that owns this app first."},
      {play, "gs://my-bucket/x",
       "That isn't a Play Console reports bucket (gs://pubsite_prod_rev_\u2026)."},
  };
  // Seeds one row in each of play and sibling so that a reset shows as rows disappearing.
  for (const std::int64_t p : {play, sibling}) {
    db([&](storage::Connection& conn) {
      const repos::AnalyticsRow row{2023y / 11 / 1, "all", "us", 0, 1, 1};
      return repos::add_analytics_rows(conn, p, std::span(&row, 1));
    });
  }
  for (const auto& c : kRefusals) {
    const auto refused =
        workflows::connect_reports_bucket(*engine_, std::to_string(c.project), c.bucket);
    // The expected message is printed so a failing case can be told apart.
    ASSERT_FALSE(refused) << c.error;
    EXPECT_EQ(refused.error().message, c.error);
  }
  EXPECT_EQ(stored(play).size(), 1u);

  // Connecting clears play's seeded row.
  connect_bucket(play);
  EXPECT_TRUE(stored(play).empty());
  EXPECT_EQ(stored(sibling).size(), 1u);
  // The bucket setting is keyed by the project's console account, not by the project.
  const auto account = db([&](storage::Connection& conn) {
                         return repos::get_project(conn, play);
                       }).console_account_id;
  EXPECT_EQ(db([&](storage::Connection& conn) {
              return repos::read_setting_text(conn, repos::analytics_bucket_key(*account));
            }),
            std::string(kBucket));
}

// What an AI client asks over the bridge, the page then reads through its
// command table.
TEST_F(RefreshTest, RefreshesOverTheBridgeFillThePagesView) {
  const std::int64_t apple = own_app(quor_core::Store::Apple, "app-1");
  const std::int64_t play = own_app(quor_core::Store::Google, std::string(kPackage));
  asc_reports();
  play_month("202311", {{200,
                         "Date,Country,Store listing visitors,Store listing acquisitions\n"
                         "2023-11-02,US,40,4\n"}});
  // Calls a bridge method with JSON params and reports any failure with the method's name.
  const auto bridge = [&](std::string_view method, nlohmann::json params) {
    const auto reply = ipc::run_bridge_method(*engine_, method, params, {});
    EXPECT_TRUE(reply) << method << ": " << (reply ? "" : reply.error().message);
  };
  // The bucket is given with no path here, yet the refresh reads the same object names under
  // "stats/" as before.
  bridge("analytics.connect",
         {{"projectId", std::to_string(play)}, {"bucket", "gs://" + std::string(kBucket)}});
  for (const std::int64_t project : {apple, play}) {
    bridge("analytics.refresh", {{"projectId", std::to_string(project)}});
  }

  // Runs the page's get_analytics command over 30 days. It checks the JSON's leading members in
  // their declared order and the whole value against the StoreAnalytics declaration, then returns
  // the parsed value.
  const auto page = [&](std::int64_t project) {
    commands::CommandArgs args;
    args.set("projectId", std::to_string(project));
    args.set("days", std::uint32_t{30});
    const auto reply = commands::run_command(
        *engine_, *commands::find_page_command("get_analytics"), args, commands::Caller{});
    EXPECT_TRUE(reply) << (reply ? "" : reply.error().message);
    // "null" keeps the parse below defined when the command failed.
    const std::string text = reply ? std::get<JsonText>(*reply).text : "null";
    // The members in their declared order.
    EXPECT_TRUE(text.starts_with(R"({"projectId":")" + std::to_string(project) +
                                 R"(","connected":true,"state":)"))
        << text;
    const nlohmann::json value = nlohmann::json::parse(text);
    EXPECT_TRUE(api::matches_declaration("StoreAnalytics", value)) << value;
    return value;
  };
  const nlohmann::json shown = page(apple);
  EXPECT_EQ(shown["state"], "ready");
  EXPECT_EQ(shown["stale"], false);
  // 7 + 2 downloads from the two report rows.
  EXPECT_EQ(shown["totals"]["downloads"], 9);
  EXPECT_EQ(shown["daily"].size(), 30u);
  // The last of the 30 daily entries is 2023-11-10, with both rows summed into 9 downloads.
  EXPECT_EQ(shown["daily"].back(),
            (nlohmann::json{
                {"day", "2023-11-10"}, {"impressions", 0}, {"pageViews", 0}, {"downloads", 9}}));
  EXPECT_EQ(shown["sources"],
            nlohmann::json::parse(R"([{"source": "search", "impressions": 0, "downloads": 7},
                                      {"source": "app_referrer", "impressions": 0,
                                       "downloads": 2}])"));
  EXPECT_EQ(shown["countries"][0]["country"], "us");

  const nlohmann::json google = page(play);
  EXPECT_EQ(google["state"], "ready");
  EXPECT_EQ(google["provider"], "Google Play Console");
  EXPECT_EQ(google["totals"],
            (nlohmann::json{
                {"impressions", 0}, {"pageViews", 40}, {"downloads", 4}, {"conversionPct", 10.0}}));
  EXPECT_EQ(google["sources"], nlohmann::json::array());
}

// From 1 March 2025, 180 days back reaches 2 September 2024, so the list runs March back to
// September: 7 months, newest first. From 10 May 2025 it reaches 11 November 2024.
TEST(ReportMonths, CoverTheLast180DaysAndNameTheirKeys) {
  const auto months = workflows::report_months_back(2025y / 3 / 1);
  ASSERT_EQ(months.size(), 7u);
  EXPECT_EQ(months.front(), 2025y / March);
  EXPECT_EQ(months.back(), 2024y / September);
  // A month's seen key is "m:" followed by its year and month.
  EXPECT_EQ(workflows::report_month_key(months.front()), "m:202503");
  const auto may = workflows::report_months_back(2025y / 5 / 10);
  EXPECT_EQ(may.back(), 2024y / November);
  // 1003 entries "0" through "1002" are trimmed to 1000 by dropping the three at the front, so "3"
  // comes first.
  std::vector<std::string> seen(1003);
  for (std::size_t i = 0; i < seen.size(); ++i) seen[i] = std::to_string(i);
  workflows::trim_seen_list(seen);
  ASSERT_EQ(seen.size(), 1000u);
  EXPECT_EQ(seen.front(), "3");
}

}  // namespace
}  // namespace engine
