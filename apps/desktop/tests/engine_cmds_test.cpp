// The engine-backed page commands through the shell's command table, on a
// seeded data folder, with the stores played by a local fake server.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "apps/desktop/tests/run_now.h"

#include "apps/desktop/tests/fake_app.h"
#include "engine/ipc/command_methods.h"
#include "engine/settings/settings_storage.h"
#include "libs/engine/tests/api_decl_json.h"
#include "libs/engine/tests/fake_claude.h"
#include "libs/engine/tests/scripted_ai_provider.h"
#include "libs/engine/tests/stored_phrases.h"
#include "platform/memory_secret_storage.h"
#include "quor-core/time.h"
#include "shell/commands/command_table.h"
#include "shell/events.h"
#include "storage/repos/keywords.h"
#include "storage/repos/project_markets.h"
#include "storage/repos/projects.h"
#include "storage/repos/snapshots.h"
#include "storage/repos/terms.h"
#include "tests/fakes/fake_server.h"
#include "tests/fakes/temp_dir.h"

namespace vantorium_desktop_lib {
namespace {

namespace repos = storage::repos;
using engine::api::matches_declaration;

// The fixture starts a real engine on a temporary data folder, with every store endpoint on one
// fake server, a direct proxy, a manual clock, in-memory secrets and scripted AI providers. The
// shell state around it is what call_page reaches.
class PageCommandsTest : public ::testing::Test {
 protected:
  PageCommandsTest() {
    engine::RuntimeOptions options;
    options.config.data_dir = dir_.path() / "data";
    options.config.home_dir = dir_.path() / "home";
    // All four store bases share the fake server's root, so tests register paths such as "/search"
    // on it directly.
    options.config.store_endpoints = {server_.base_url(), server_.base_url(), server_.base_url(),
                                      server_.base_url()};
    options.http = store_http::PacedHttpConfig().with_proxy(netkit::ProxyMode::direct());
    // The manual clock fixes the current time, so the seeded snapshot's day is today for the cache
    // checks.
    options.clock = clock_;
    options.secrets = std::make_shared<platform::MemorySecretStorage>();
    // Each AI task makes its providers afresh, so a test may change them.
    options.overrides.ai_providers = [this](ai::AiProviderId id,
                                            const engine::settings::Settings& settings) {
      // ai_providers_ is read on each call, not at start, so the derived fixture can swap in
      // another maker after the engine is running.
      return ai_providers_(id, settings);
    };
    auto runtime = engine::Runtime::start(std::move(options));
    // On a failed start the failure is recorded and the constructor stops before the state and the
    // seed are set up.
    if (!runtime) {
      ADD_FAILURE() << runtime.error().message();
      return;
    }
    auto state = std::make_shared<DesktopState>();
    // The config mirrors a default start, with the data folder and the built-in service URL;
    // app_info reports both back.
    state->config = {dir_.path() / "data", "https://api.vantorium.com/",
                     netkit::ProxyMode::direct()};
    state->runtime = *std::move(runtime);
    state_ = std::move(state);
    // seed runs only after state_ is set, because it reaches the database through engine().
    seed();
  }

  // This dereferences state_, so it is usable only after a successful start.
  const engine::Engine& engine() const { return state_->engine(); }

  // An App Store project "1" in us (main) and gb with the keyword "sleep"
  // (keyword "1") in both and "white noise" in us; the us "sleep" page
  // stored today.
  void seed() {
    // The database lock is held for the whole seed; `conn` is the locked connection.
    auto lock = engine().db().lock();
    auto& conn = **lock;
    const auto now = clock_->now();
    // Tests address this project as "1" and the keyword "sleep" as "1", the first ids in the fresh
    // database.
    auto project = repos::insert_project(
        conn,
        repos::NewProject(quor_core::Store::Apple, repos::ProjectKind::Mine, "Sleep App", "us")
            .with_store_app_id("123"),
        now);
    ASSERT_TRUE(project);
    ASSERT_TRUE(
        repos::replace_project_markets(conn, project->id, std::vector<std::string>{"us", "gb"}));
    const std::pair<const char*, std::vector<const char*>> keywords[] = {{"sleep", {"us", "gb"}},
                                                                         {"white noise", {"us"}}};
    // Each keyword gets a verbatim term per listed country, three terms in all: sleep/us, sleep/gb
    // and white noise/us.
    for (const auto& [label, countries] : keywords) {
      auto keyword = repos::insert_keyword(conn, project->id, label, repos::KeywordSource::Manual,
                                           quor_core::KeywordSection::Listing, now);
      ASSERT_TRUE(keyword);
      for (const char* country : countries) {
        ASSERT_TRUE(repos::upsert_term(conn, keyword->id, country, label,
                                       repos::TermSource::Verbatim, now));
      }
    }
    // This is a stored result page for us "sleep" dated today. With result_ids {"9", "123"} the
    // project's app 123 is second, which is the rank 2 the board and term tests read.
    repos::SerpSnapshot page;
    page.country = "us";
    page.phrase = "sleep";
    page.day = quor_core::utc_day(now);
    page.result_ids = {"9", "123"};
    page.volume = 40;
    page.difficulty = 30;
    page.checked_at = now;
    ASSERT_TRUE(repos::upsert_snapshot(conn, page));
  }

  // The reply of `command`, the result as a value (text replies parsed).
  webview::CommandOutcome invoke(std::string command, nlohmann::json args) {
    // Every command name used here should get a reply; a missing one becomes a "no reply" error so
    // callers still get an outcome.
    auto replied = testing::call_page(state_, std::move(command), std::move(args));
    EXPECT_TRUE(replied.has_value());
    if (!replied) return std::unexpected(nlohmann::json("no reply"));
    return *std::move(replied);
  }

  nlohmann::json result(std::string command, nlohmann::json args = nlohmann::json::object()) {
    // An error reply fails the test and yields JSON null.
    const auto outcome = invoke(command, std::move(args));
    EXPECT_TRUE(outcome) << command << ": " << outcome.error().dump();
    if (!outcome) return nullptr;
    // Commands that reply with text are parsed here, so callers compare JSON values either way.
    if (const auto* text = std::get_if<webview::ResultText>(&*outcome)) {
      return nlohmann::json::parse(text->text);
    }
    return std::get<nlohmann::json>(*outcome);
  }

  // state_ is declared last, so it and its engine are destroyed first, before the server and the
  // temporary folder they use.
  fakes::TempDir dir_;
  fakes::FakeServer server_;
  engine::testing::ScriptedAiProviders agents_;
  // Initialised from agents_, which is declared above and so already built.
  engine::AiProviderMaker ai_providers_ = agents_.maker();
  std::shared_ptr<quor_core::ManualClock> clock_ =
      std::make_shared<quor_core::ManualClock>(1'700'000'000'000);
  std::shared_ptr<DesktopState> state_;
};

TEST_F(PageCommandsTest, SnapshotBoardAndTermAnswerTheEngineReadsInTheirDeclaredShapes) {
  const nlohmann::json snapshot = result("get_snapshot");
  EXPECT_TRUE(matches_declaration("Snapshot", snapshot));
  ASSERT_EQ(snapshot["projects"].size(), 1u);
  EXPECT_EQ(snapshot["projects"][0]["name"], "Sleep App");
  EXPECT_EQ(snapshot["projects"][0]["markets"], (nlohmann::json{"us", "gb"}));
  // The one checked phrase is us "sleep", whose page is stored today; the unchecked ones are
  // sleep/gb and white noise/us.
  EXPECT_EQ(snapshot["projects"][0]["checkedPhrases"], 1);
  EXPECT_EQ(snapshot["projects"][0]["uncheckedPhrases"], 2);

  // The board comes as the text its writer made.
  const auto board_outcome = invoke("get_board", {{"projectId", " 1 "}});
  // The raw outcome is checked here, because result() would parse the text into a value.
  ASSERT_TRUE(board_outcome && std::holds_alternative<webview::ResultText>(*board_outcome));
  const nlohmann::json board = result("get_board", {{"projectId", " 1 "}});
  EXPECT_TRUE(matches_declaration("Board", board));
  // The board's project summary equals the object the snapshot lists.
  EXPECT_EQ(board["project"], snapshot["projects"][0]);
  EXPECT_EQ(board["sections"][0]["rows"][0]["cells"]["us"]["rank"], 2);

  // The market " US " is trimmed and lower-cased before it is looked up.
  const nlohmann::json term =
      result("get_term", {{"projectId", "1"}, {"keywordId", "1"}, {"market", " US "}});
  EXPECT_TRUE(matches_declaration("TermDetail", term));
  EXPECT_EQ(term["label"], "sleep");
  EXPECT_EQ(term["market"]["country"], "us");
  EXPECT_EQ(term["cell"]["rank"], 2);
}

TEST_F(PageCommandsTest, AiStatusAnswersWhatTheBridgeMethodAnswers) {
  // Only this provider is scripted as found, so page[1] being installed ties it to second place
  // among the four answered.
  agents_[ai::AiProviderId::Codex].found = {{.path = "/usr/bin/codex", .version = "1.0"}};
  const nlohmann::json page = result("ai_status");
  // The bridge's ai_status answers text (JsonText) while the page answers a value, so both are
  // compared as parsed JSON.
  const auto bridge = engine::ipc::run_bridge_method(engine(), "ai_status", nullptr, {});
  ASSERT_TRUE(bridge);
  EXPECT_EQ(page, nlohmann::json::parse(std::get<engine::JsonText>(*bridge).text));
  EXPECT_TRUE(matches_declaration("Array<AiProviderStatus>", page));
  ASSERT_EQ(page.size(), 4u);
  EXPECT_EQ(page[1]["installed"], true);
}

// The sidebar's alerts and the update button read these on every page.
TEST_F(PageCommandsTest, AlertsAndUpdateStatusAnswerWhatTheBridgeMethodsAnswer) {
  const std::pair<std::string, std::string> reads[] = {{"list_alerts", "Array<RankAlert>"},
                                                       {"update_status", "UpdateStatus"}};
  // For these two the bridge answers a JSON value directly, so the page and bridge results are
  // compared as values.
  for (const auto& [command, declared] : reads) {
    const nlohmann::json page = result(command);
    EXPECT_TRUE(matches_declaration(declared, page)) << command << ": " << page;
    const auto bridge = engine::ipc::run_bridge_method(engine(), command, nullptr, {});
    ASSERT_TRUE(bridge) << command;
    EXPECT_EQ(page, std::get<nlohmann::json>(*bridge)) << command;
  }
  EXPECT_EQ(result("update_status")["state"], "idle");
}

TEST_F(PageCommandsTest, ImportPreviewReadsTheContentItIsGiven) {
  const nlohmann::json preview =
      result("import_preview", {{"fileName", "list.csv"},
                                {"content", "keyword,country,score\nmaps,gb,3\nmaps,us,4\n"},
                                {"format", "csv"}});
  EXPECT_TRUE(matches_declaration("ImportPreview", preview)) << preview;
  EXPECT_EQ(preview, nlohmann::json::parse(R"({"format":"csv","rows":2,"apps":[],)"
                                           R"("keywords":["maps"],"countries":["gb","us"],)"
                                           R"("skipped":0})"));
  // Exactly at the bound the content is read.
  std::string at_bound = "keyword,score\nx,1\n";
  // Padding to 20'971'520 bytes after one data row reaches the largest accepted content; one byte
  // more is refused as too large in the argument test below.
  at_bound.resize(20'971'520, ' ');
  EXPECT_EQ(result("import_preview",
                   {{"fileName", "b.csv"}, {"content", at_bound}, {"format", "csv"}})["rows"],
            1);
}

TEST_F(PageCommandsTest, MarketsListTheStoresTable) {
  // The store is given as a map with one null-valued key; the argument test shows the plain-string
  // form as well.
  const nlohmann::json markets = result("list_markets", {{"store", {{"google", nullptr}}}});
  EXPECT_TRUE(matches_declaration("Array<MarketInfo>", markets));
  ASSERT_FALSE(markets.empty());
  EXPECT_EQ(markets[0]["store"], "google");
  EXPECT_EQ(markets[0]["country"], "us");
  EXPECT_EQ(markets[0]["potential"], 10.0);
}

TEST_F(PageCommandsTest, StoreSearchAsksTheStoreWithTheTrimmedTermAndAnswersTheCards) {
  // The fake server answers GET /search with this body; the App Store search base is the server's
  // root.
  server_.on("GET", "/search",
             {{200, R"({"resultCount": 1, "results": [{"kind": "software", "trackId": 42,
                 "trackName": "Sleep Well", "artistName": "Dev",
                 "artworkUrl100": "https://is1-ssl.mzstatic.com/i.png",
                 "trackViewUrl": "http://example.com/app", "primaryGenreName": "Health",
                 "userRatingCount": 10, "averageUserRating": 4.35}]})"}});
  const nlohmann::json apps =
      result("search_store", {{"store", "apple"}, {"term", "  white noise "}, {"country", "GB"}});
  EXPECT_TRUE(matches_declaration("Array<AppSummary>", apps));
  // The expected card turns trackId 42 into the string "42", rounds 4.35 to 4.4 and has storeUrl
  // null although trackViewUrl is set.
  EXPECT_EQ(apps, nlohmann::json::parse(R"([{"store": "apple", "id": "42", "name": "Sleep Well",
      "subtitle": null, "developer": "Dev", "iconUrl": "https://is1-ssl.mzstatic.com/i.png",
      "storeUrl": null, "genre": "Health", "ratingCount": 10, "rating": 4.4,
      "installs": null}])"));
  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 1u);
  // The term is trimmed and its inner space sent as '+', the country is lower-cased, and entity
  // and limit are added.
  EXPECT_EQ(requests[0].query, "term=white+noise&country=gb&entity=software&limit=10");
}

TEST_F(PageCommandsTest, CheckEstimateCountsTheRequestsLeftToday) {
  // us "sleep" is answered by today's page; two searches of two requests
  // each remain, 4 × 1.2 s.
  const nlohmann::json estimate = result("check_estimate", {{"projectId", "1"}});
  EXPECT_TRUE(matches_declaration("CheckEstimate", estimate));
  // etaSeconds 5 is 4 × 1.2 = 4.8 s rounded up.
  EXPECT_EQ(estimate, (nlohmann::json{{"projectId", "1"},
                                      {"phrases", 3},
                                      {"cached", 1},
                                      {"requests", 4},
                                      {"etaSeconds", 5},
                                      {"cacheHitPct", nullptr}}));
  // With force the stored page no longer counts. Three phrases of two requests each give 6
  // requests, and 6 × 1.2 = 7.2 s rounds up to 8; the markets " gb " and "US" are normalised
  // first.
  const nlohmann::json forced =
      result("check_estimate", {{"projectId", "1"}, {"markets", {"US", " gb "}}, {"force", true}});
  EXPECT_EQ(forced["cached"], 0);
  EXPECT_EQ(forced["requests"], 6);
  EXPECT_EQ(forced["etaSeconds"], 8);
  // An empty markets list selects no phrases at all.
  EXPECT_EQ(result("check_estimate",
                   {{"projectId", "1"}, {"markets", nlohmann::json::array()}})["phrases"],
            0);
}

TEST_F(PageCommandsTest, AppInfoTellsVersionFoldersAndPlatform) {
  // The version and platform are fixed strings, so this expectation has to change with the build's
  // version or on another platform.
  EXPECT_EQ(result("app_info"), (nlohmann::json{{"version", "0.1.2"},
                                                {"dataDir", (dir_.path() / "data").string()},
                                                {"serverUrl", "https://api.vantorium.com/"},
                                                {"mcpBinary", nullptr},
                                                {"platform", "linux-x86_64"}}));
}

TEST_F(PageCommandsTest, RefusesBadArgumentsWithTheArgumentsName) {
  struct Case {
    std::string command;
    nlohmann::json args;
    std::string code;
    std::string message;
  };
  // One character over the 64-character id limit, and one over the 300-character term limit.
  const std::string long_id(65, '1');
  const std::string long_term(301, 'a');
  // Null, missing and blank values all read as required. A well-formed id that matches no project
  // is not_found rather than invalid_input.
  const Case cases[] = {
      {"get_board", nlohmann::json::object(), "invalid_input", R"("projectId" is required)"},
      {"get_board", {{"projectId", nullptr}}, "invalid_input", R"("projectId" is required)"},
      {"get_board", {{"projectId", " \t "}}, "invalid_input", R"("projectId" is required)"},
      {"get_board",
       {{"projectId", 42}},
       "invalid_input",
       R"("projectId": invalid type: integer `42`, expected a string)"},
      {"get_board", {{"projectId", "1 2"}}, "invalid_input", R"("projectId" is not a valid id)"},
      {"get_board", {{"projectId", "1/2"}}, "invalid_input", R"("projectId" is not a valid id)"},
      {"get_board", {{"projectId", "\u00e9"}}, "invalid_input", R"("projectId" is not a valid id)"},
      {"get_board",
       {{"projectId", long_id}},
       "invalid_input",
       R"("projectId" is longer than 64 characters)"},
      {"get_board",
       {{"projectId", " a-b.c_d "}},
       "invalid_input",
       R"(invalid project id "a-b.c_d")"},
      {"get_board", {{"projectId", "7"}}, "not_found", "project 7 not found"},
      {"get_term",
       {{"keywordId", "1"}, {"market", "usa"}},
       "invalid_input",
       R"("projectId" is required)"},
      {"get_term",
       {{"projectId", "1"}, {"keywordId", "1"}, {"market", "usa"}},
       "invalid_input",
       R"("market" is longer than 2 characters)"},
      {"get_term",
       {{"projectId", "1"}, {"keywordId", "1"}, {"market", "u1"}},
       "invalid_input",
       R"("market" must be a two-letter country code)"},
      {"get_term",
       {{"projectId", "1"}, {"keywordId", "1"}, {"market", "\u00dcS"}},
       "invalid_input",
       R"("market" must be a two-letter country code)"},
      {"get_term",
       {{"projectId", "1"}, {"keywordId", "1"}, {"market", "zz"}},
       "invalid_input",
       R"(unknown market "zz")"},
      {"list_markets", nlohmann::json::object(), "invalid_input", R"("store" is required)"},
      {"list_markets",
       {{"store", "Apple"}},
       "invalid_input",
       R"("store": unknown variant `Apple`, expected `apple` or `google`)"},
      {"list_markets",
       {{"store", {{"google", nlohmann::json::object()}}}},
       "invalid_input",
       R"("store": invalid type: map, expected unit)"},
      {"list_markets",
       {{"store", {{"google", 1}}}},
       "invalid_input",
       R"("store": invalid type: integer `1`, expected unit)"},
      {"list_markets",
       {{"store", nlohmann::json::object()}},
       "invalid_input",
       R"("store": invalid value: map, expected map with a single key)"},
      {"list_markets",
       {{"store", 0}},
       "invalid_input",
       R"("store": invalid type: integer `0`, expected string or map)"},
      {"search_store",
       {{"store", "apple"}, {"term", long_term}, {"country", "us"}},
       "invalid_input",
       R"("term" is longer than 300 characters)"},
      {"search_store",
       {{"store", "apple"}, {"term", "  "}, {"country", "us"}},
       "invalid_input",
       R"("term" is required)"},
      {"search_store",
       {{"store", "apple"}, {"term", "x"}, {"country", "1"}},
       "invalid_input",
       R"("country" must be a two-letter country code)"},
      {"check_estimate",
       {{"markets", "us"}},
       "invalid_input",
       R"("markets": invalid type: string "us", expected a sequence)"},
      {"check_estimate",
       {{"projectId", "1"}, {"markets", {"usa"}}},
       "invalid_input",
       R"("markets" is longer than 2 characters)"},
      {"check_estimate",
       {{"projectId", "1"}, {"markets", {""}}},
       "invalid_input",
       R"("markets" is required)"},
      {"check_estimate",
       {{"projectId", "1"}, {"force", "yes"}},
       "invalid_input",
       R"("force": invalid type: string "yes", expected a boolean)"},
      // The scope is read before the project.
      {"localize_estimate",
       {{"projectId", "1 2"}, {"scope", "ALL"}},
       "invalid_input",
       R"("scope": unknown variant `ALL`, expected `markets` or `all`)"},
      {"localize_estimate",
       {{"projectId", "1 2"}, {"scope", "all"}},
       "invalid_input",
       R"("projectId" is not a valid id)"},
      {"import_preview",
       {{"fileName", " "}, {"content", ""}, {"format", "csv"}},
       "invalid_input",
       R"("fileName" is required)"},
      {"import_preview",
       {{"fileName", "big.csv"}, {"content", std::string(20'971'521, 'a')}, {"format", "csv"}},
       "invalid_input",
       R"("content" is too large)"},
      {"import_preview",
       {{"fileName", "a.csv"}, {"content", "x"}},
       "invalid_input",
       R"("format" is required)"},
      {"dispatch", nlohmann::json::object(), "invalid_input", R"("action" is required)"},
      {"dispatch", {{"action", nullptr}}, "invalid_input", R"("action" is required)"},
      {"dispatch",
       {{"action", "check.run"}},
       "invalid_input",
       R"("action": invalid type: string "check.run", expected internally tagged enum Action)"},
      {"dispatch",
       {{"action", {{"projectId", "1"}}}},
       "invalid_input",
       R"("action": missing field `type`)"},
      {"dispatch",
       {{"action", {{"type", "mcp.install"}, {"client", "cursor"}}}},
       "unsupported",
       "the MCP bridge (vantorium-mcp) is not bundled in this build"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + " " + c.args.dump());
    const auto outcome = invoke(c.command, c.args);
    // ASSERT rather than EXPECT, because reading outcome.error() on a success would be invalid.
    ASSERT_FALSE(outcome);
    // The whole error object must match, so an extra member such as an action would fail these
    // cases.
    EXPECT_EQ(outcome.error(), (nlohmann::json{{"code", c.code}, {"message", c.message}}));
  }
  // An unknown kind names every accepted one.
  const auto unknown = invoke("dispatch", {{"action", {{"type", "Check.Run"}}}});
  ASSERT_FALSE(unknown);
  // Only the start of the list of kinds is fixed, so adding an action kind does not break this
  // check.
  EXPECT_TRUE(unknown.error()["message"].get<std::string>().starts_with(
      R"("action": unknown variant `Check.Run`, expected one of `project.add`)"))
      << unknown.error();
}

// The engine checks a command's texts whichever transport brought them: a
// bridge client meets the page's limits, in the same words.
TEST_F(PageCommandsTest, APageCallAndABridgeCallAreRefusedTheSameWay) {
  const struct {
    std::string command;
    nlohmann::json args;
  } kCases[] = {
      {"get_board", {{"projectId", std::string(65, '1')}}},
      {"get_board", {{"projectId", " \t "}}},
      {"get_board", {{"projectId", "1/2"}}},
      {"search_store", {{"store", "apple"}, {"term", "x"}, {"country", "usa"}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.command + " " + c.args.dump());
    const auto page = invoke(c.command, c.args);
    // The bridge gets the same JSON arguments straight through run_bridge_method, without the
    // shell's command table.
    const auto bridge = engine::ipc::run_bridge_method(engine(), c.command, c.args, {});
    ASSERT_FALSE(page);
    ASSERT_FALSE(bridge);
    // The page's error object must equal the bridge error passed through engine::to_json, word for
    // word.
    EXPECT_EQ(page.error(), engine::to_json(bridge.error()));
    EXPECT_EQ(bridge.error().code, engine::ErrorCode::InvalidInput);
  }
}

TEST_F(PageCommandsTest, PopularityStatusAnswersARowPerSourceWhateverThePageSends) {
  const nlohmann::json statuses = result("popularity_status", {{"ignored", 1}});
  EXPECT_TRUE(matches_declaration("Array<PopularityProviderStatus>", statuses));
  // There are three sources; the imported one is last and is not connected on a fresh data folder.
  ASSERT_EQ(statuses.size(), 3u);
  EXPECT_EQ(statuses[2]["source"], "imported");
  EXPECT_EQ(statuses[2]["connected"], false);
}

TEST_F(PageCommandsTest, DispatchedCheckRunsAsAJobWhoseProgressReachesThePage) {
  // FakeApp records each emitted channel and payload for the checks below.
  desktop_tests::FakeApp app;
  // Subscribed before the dispatch: a receiver hears only what is sent
  // after it exists, and the forwarding thread may start late.
  std::jthread forwarder(
      [&app, events = engine().events().subscribe()](std::stop_token stop) mutable {
        forward_engine_events(app, std::move(events), stop);
      });
  EXPECT_EQ(result("dispatch", {{"action", {{"type", "check.run"}, {"projectId", "1"}}}}), nullptr);

  // Progress can arrive after dispatch has returned, so the test polls every 10 ms for up to 20 s.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  auto check_job = [&] {
    for (const desktop_tests::Emitted& event : app.events()) {
      if (event.channel == "jobs://progress" && event.payload["kind"] == "check") return true;
    }
    return false;
  };
  while (!check_job() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(check_job());
  // Every progress event, not only the first, must carry the dispatched project and the manual
  // flag.
  for (const desktop_tests::Emitted& event : app.events()) {
    if (event.channel != "jobs://progress") continue;
    EXPECT_TRUE(matches_declaration("Job", event.payload)) << event.payload;
    EXPECT_EQ(event.payload["projectId"], "1");
    EXPECT_EQ(event.payload["manual"], true);
  }
}

TEST_F(PageCommandsTest, WithoutAnAgentChosenTheAiActionsAreRefusedBeforeAnythingIsQueued) {
  const nlohmann::json actions[] = {
      {{"type", "keywords.suggest"}, {"projectId", "1"}},
      {{"type", "project.brainstorm"}, {"store", "apple"}, {"brief", "calm sounds to sleep"}}};
  for (const nlohmann::json& action : actions) {
    const auto outcome = invoke("dispatch", {{"action", action}});
    ASSERT_FALSE(outcome) << action;
    EXPECT_EQ(outcome.error()["code"], "ai_not_configured");
  }
  // The refusals left no job queued, and the brainstorm added no project.
  const nlohmann::json snapshot = result("get_snapshot");
  EXPECT_EQ(snapshot["jobs"], nlohmann::json::array());
  EXPECT_EQ(snapshot["projects"].size(), 1u);
}

// The AI jobs dispatched by the page, with a fake Claude Code program as
// the chosen agent and de (searched in German) among the project's markets.
class PageAiJobsTest : public PageCommandsTest {
 protected:
  PageAiJobsTest() {
    // From here on every AI task gets FakeClaude's providers in place of the scripted ones.
    ai_providers_ = claude_.maker();
    // Saving aiProvider makes the fake the chosen agent, so the AI actions are no longer refused
    // as not configured.
    EXPECT_TRUE(engine::settings::settings_save(engine().db(), {{"aiProvider", "claude_code"}},
                                                clock_->now()));
    auto lock = engine().db().lock();
    // Project 1 gains de, which gives every keyword a third market whose phrase comes from the
    // agent.
    EXPECT_TRUE(
        repos::replace_project_markets(**lock, 1, std::vector<std::string>{"us", "gb", "de"}));
  }

  // The status of the first job of `kind` once it has finished (a rank
  // check it queued may still run); "unfinished" if it never does.
  std::string finished_job(std::string_view kind) {
    // Polls the snapshot every 20 ms for up to 60 s; a finished job with an error fails the test,
    // but its status is still returned.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      const nlohmann::json snapshot = result("get_snapshot");
      for (const nlohmann::json& job : snapshot["jobs"]) {
        // Open jobs and other kinds are skipped, so the first finished job of `kind` in the list
        // is returned.
        if (job["kind"] != kind || job["status"] == "queued" || job["status"] == "running") {
          continue;
        }
        EXPECT_EQ(job["error"], nullptr) << job.dump();
        return job["status"];
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // "unfinished" never equals "done", so a timeout fails the caller's check.
    return "unfinished";
  }

  // Dispatches `action` and waits until every optimizer job has ended (the
  // page's jobs list holds them all); the newest one's status and error.
  nlohmann::json run_optimizer(const nlohmann::json& action) {
    EXPECT_EQ(result("dispatch", {{"action", action}}), nullptr) << action.dump();
    // The dispatches made so far are counted because the jobs list keeps every earlier optimizer
    // job as well.
    ++optimizer_runs_;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    while (std::chrono::steady_clock::now() < deadline) {
      std::vector<nlohmann::json> ended;
      bool open = false;
      const nlohmann::json snapshot = result("get_snapshot");
      for (const nlohmann::json& job : snapshot["jobs"]) {
        if (job["kind"] != "optimizer") continue;
        if (job["status"] == "queued" || job["status"] == "running") {
          open = true;
        } else {
          ended.push_back(job);
        }
      }
      // The run is settled when no optimizer job is open and at least as many have ended as were
      // dispatched. For example, after the second dispatch it needs two ended jobs and none queued
      // or running.
      if (!open && static_cast<int>(ended.size()) >= optimizer_runs_) {
        // The newest job has the largest id; ids are strings, so they are compared as numbers,
        // where "10" beats "9".
        return *std::ranges::max_element(ended, {}, [](const nlohmann::json& job) {
          return std::stoll(job["id"].get<std::string>());
        });
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // If the jobs have not settled after ten minutes, this status fails the caller's done check.
    return {{"status", "unfinished"}};
  }

  engine::testing::FakeClaude claude_;
  int optimizer_runs_ = 0;
};

// The page's way through the optimizer: options from the start, the
// choice, the estimate and the run over every App Store locale, long copy.
TEST_F(PageAiJobsTest, TheOptimizerGoesFromTheStartThroughEveryLocaleToTheLongCopy) {
  using engine::testing::FakeClaude;
  const nlohmann::json project = {{"projectId", "1"}};
  nlohmann::json ended =
      run_optimizer({{"type", "optimizer.start"}, {"projectId", "1"}, {"locale", "en-US"}});
  ASSERT_EQ(ended["status"], "done") << ended.dump();
  nlohmann::json state = result("get_optimizer", project);
  ASSERT_EQ(state["options"].size(), 3u) << state.dump();
  EXPECT_EQ(state["options"][0]["listing"]["title"], FakeClaude::option_titles()[0]);

  // Choosing an option is answered at once with null, and no job is awaited after it.
  EXPECT_EQ(result("dispatch", {{"action",
                                 {{"type", "optimizer.choose"},
                                  {"projectId", "1"},
                                  {"optionId", "opt-1"},
                                  {"corePhrases", {"sleep"}}}}}),
            nullptr);
  const nlohmann::json estimate =
      result("localize_estimate", {{"projectId", "1"}, {"scope", "all"}});
  EXPECT_EQ(estimate["scope"], "all");
  EXPECT_EQ(estimate["locales"], 49);  // every App Store locale but the main en-US
  EXPECT_EQ(estimate["newLocales"], 49);

  ended = run_optimizer({{"type", "optimizer.localize"}, {"projectId", "1"}, {"scope", "all"}});
  ASSERT_EQ(ended["status"], "done") << ended.dump();
  state = result("get_optimizer", project);
  // An empty failedLocales means each of the 49 locales came back from the fake.
  EXPECT_EQ(state["failedLocales"], nlohmann::json::array());
  ASSERT_EQ(state["locales"].size(), 49u) << state.dump();
  for (const nlohmann::json& draft : state["locales"]) {
    SCOPED_TRACE(draft["locale"].dump());
    EXPECT_EQ(draft["status"], "ready");
    EXPECT_EQ(draft["listing"]["title"], FakeClaude::kLocaleTitle);
    EXPECT_EQ(draft["candidates"].size(), 1u);
  }

  ended = run_optimizer({{"type", "optimizer.copy.rewrite"}, {"projectId", "1"}});
  ASSERT_EQ(ended["status"], "done") << ended.dump();
  state = result("get_optimizer", project);
  EXPECT_EQ(state["step"], "ready");
  EXPECT_EQ(state["copy"]["description"], FakeClaude::kDescription);
  EXPECT_EQ(state["lastError"], nullptr);
}

TEST_F(PageAiJobsTest, DispatchedLocalizeStoresTheAgentsPhraseForTheGermanMarket) {
  // keyword.localize takes the keyword id; "1" is the seeded "sleep".
  EXPECT_EQ(result("dispatch", {{"action", {{"type", "keyword.localize"}, {"id", "1"}}}}), nullptr);
  EXPECT_EQ(finished_job("localize"), "done");
  using engine::testing::StoredPhrase;
  // Only sleep/de is new and comes from the agent; the seed's three verbatim terms stay, and white
  // noise gets no de phrase because only sleep was localized.
  const std::map<std::string, StoredPhrase> expected = {
      {"sleep/de", {engine::testing::FakeClaude::german("sleep"), repos::TermSource::Ai}},
      {"sleep/gb", {"sleep", repos::TermSource::Verbatim}},
      {"sleep/us", {"sleep", repos::TermSource::Verbatim}},
      {"white noise/us", {"white noise", repos::TermSource::Verbatim}}};
  EXPECT_EQ(engine::testing::stored_phrases(engine().db(), 1), expected);
}

TEST_F(PageAiJobsTest, DispatchedSuggestionsBecomeKeywordsWithTheirPhrases) {
  EXPECT_EQ(result("dispatch", {{"action", {{"type", "keywords.suggest"}, {"projectId", "1"}}}}),
            nullptr);
  EXPECT_EQ(finished_job("suggest"), "done");
  using engine::testing::FakeClaude;
  const auto stored = engine::testing::stored_phrases(engine().db(), 1);
  // Each suggested idea must be stored for de through the agent and verbatim for gb, and must
  // appear as a row label on the board.
  for (const std::string& idea : FakeClaude::suggested_ideas()) {
    EXPECT_EQ(stored.at(idea + "/de").phrase, FakeClaude::german(idea));
    EXPECT_EQ(stored.at(idea + "/gb").phrase, idea);
  }
  const nlohmann::json board = result("get_board", {{"projectId", "1"}});
  std::vector<std::string> labels;
  for (const nlohmann::json& section : board["sections"]) {
    for (const nlohmann::json& row : section["rows"]) labels.push_back(row["label"]);
  }
  for (const std::string& idea : FakeClaude::suggested_ideas()) {
    EXPECT_NE(std::ranges::find(labels, idea), labels.end()) << idea;
  }
}

TEST_F(PageAiJobsTest, ADispatchedBrainstormFillsTheNewProject) {
  // The brainstorm creates a new project, which takes id 2 after the seeded one.
  EXPECT_EQ(result("dispatch", {{"action",
                                 {{"type", "project.brainstorm"},
                                  {"store", "apple"},
                                  {"brief", "calm sounds to fall asleep"},
                                  {"markets", {"us", "de"}}}}}),
            nullptr);
  EXPECT_EQ(finished_job("brainstorm"), "done");
  using engine::testing::FakeClaude;
  const nlohmann::json board = result("get_board", {{"projectId", "2"}});
  EXPECT_EQ(board["project"]["name"], FakeClaude::kBrainstormTitle);
  {
    // The tagline is not on the board, so it is read from the repository under the lock, which is
    // released at the closing brace.
    auto lock = engine().db().lock();
    EXPECT_EQ(repos::get_project(**lock, 2)->tagline, FakeClaude::kBrainstormTagline);
  }
  const auto stored = engine::testing::stored_phrases(engine().db(), 2);
  // Each phrase has two markets, us and de, so there are exactly twice as many stored phrases as
  // brainstormed ones.
  EXPECT_EQ(stored.size(), 2 * FakeClaude::brainstormed_phrases().size());
  for (const std::string& phrase : FakeClaude::brainstormed_phrases()) {
    EXPECT_EQ(stored.at(phrase + "/de"),
              (engine::testing::StoredPhrase{FakeClaude::german(phrase), repos::TermSource::Ai}));
  }
}

}  // namespace
}  // namespace vantorium_desktop_lib
