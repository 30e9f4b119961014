// A developer-console account connected, an own app set up from its
// console listing and an approved listing published, all through the
// bridge, with App Store Connect and the App Store, or Google Play's
// developer API and its store, played by fake servers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "libs/console-apple/tests/fake_asc.h"
#include "libs/console-google/tests/fake_google.h"
#include "libs/engine/tests/app_store_answers.h"
#include "libs/engine/tests/bridge_client.h"
#include "libs/engine/tests/store_fixture.h"
#include "libs/store-google/tests/play_pages.h"
#include "storage/db.h"
#include "storage/repos/listings.h"
#include "tests/fakes/fake_server.h"
#include "tests/fakes/temp_dir.h"
#include "tools/engine-host/tests/host_process.h"

namespace engine_host {
namespace {

using console_apple::testing::FakeAsc;
using console_apple::testing::page;
using console_apple::testing::resource;
using console_apple::testing::single;
using engine::testing::BridgeClient;
using nlohmann::json;
namespace repos = storage::repos;

// Kept as a std::string so it joins directly into the fake console's request paths.
const std::string kAppId(engine::testing::kFocusTimerId);

// The bridge of a started host, authenticated.
std::unique_ptr<BridgeClient> road_bridge(testing::HostProcess& host) {
  // EXPECT rather than ASSERT because the helper returns a value; a missing line becomes "{}", so
  // the test goes on with empty paths and failed expectations instead of throwing in json::parse.
  const auto line = host.read_line();
  EXPECT_TRUE(line) << "no endpoint line";
  const json endpoint = json::parse(line.value_or("{}"));
  // value() with a default avoids throwing when the endpoint line lacks a key.
  auto client = std::make_unique<BridgeClient>(endpoint.value("socket", ""));
  const std::string token = testing::read_file(endpoint.value("tokenFile", ""));
  EXPECT_EQ(client->call("auth", {{"token", token}})["result"]["ok"], true);
  return client;
}

// For actions whose result is null, callers compare the returned json with nullptr, and an error
// reply both fails the expectation and yields an empty json.
json road_ok(BridgeClient& client, std::string_view method, const json& params = nullptr) {
  const json reply = client.call(method, params);
  EXPECT_FALSE(reply.contains("error")) << method << ": " << reply.dump();
  return reply.value("result", json());
}

// Connects the account of `store`, adds `app` as an own app and waits for
// its set-up.
void connect_and_add_own_app(BridgeClient& client, const std::string& store,
                             const json& credentials, const std::string& app) {
  // Connecting before adding lets the project be set up from the console listing rather than from
  // the store alone.
  EXPECT_EQ(road_ok(client, "console.connect", {{"store", store}, {"credentials", credentials}}),
            nullptr);
  EXPECT_EQ(
      road_ok(client, "project.add", {{"store", store}, {"appIdOrUrl", app}, {"kind", "mine"}}),
      nullptr);
  // Waiting until the job queue is idle makes the set-up finished before callers read accounts,
  // apps or the database.
  EXPECT_EQ(road_ok(client, "wait", {{"timeoutMs", 60000}})["idle"], true);
}

class ConsoleRoad : public ::testing::Test {
 protected:
  // The fake App Store Connect answers with one app whose app info and version 1.1 are both in
  // PREPARE_FOR_SUBMISSION; the test reads this back as editable "1.1" with "1.2" suggested.
  ConsoleRoad() {
    const json app = resource("apps", kAppId, {{"name", "Focus Timer"}, {"bundleId", "com.calm"}});
    asc_.server.on("GET", "/v1/apps", {{200, page({app})}});
    asc_.server.on("GET", "/v1/apps/" + kAppId, {{200, single(app)}});
    asc_.server.on(
        "GET", "/v1/apps/" + kAppId + "/appInfos",
        {{200, page({resource("appInfos", "info-1", {{"state", "PREPARE_FOR_SUBMISSION"}})})}});
    asc_.server.on("GET", "/v1/apps/" + kAppId + "/appStoreVersions",
                   {{200, page({resource("appStoreVersions", "ver-1",
                                         {{"versionString", "1.1"},
                                          {"platform", "IOS"},
                                          {"appVersionState", "PREPARE_FOR_SUBMISSION"}})})}});
    asc_.server.on("GET", "/v1/appInfos/info-1/appInfoLocalizations",
                   {{200, page({info_localization("Focus Timer Console")})}});
    asc_.server.on("GET", "/v1/appStoreVersions/ver-1/appStoreVersionLocalizations",
                   {{200, page({resource("appStoreVersionLocalizations", "vl-1",
                                         {{"locale", "en-US"},
                                          {"keywords", "focus,timer"},
                                          {"description", "Read from the console."}})})}});
    // The PATCH route answers with the new name so a publish of "Focus Timer Pro" gets a matching
    // reply.
    asc_.server.on("PATCH", "/v1/appInfoLocalizations/ail-1",
                   {{200, single(info_localization("Focus Timer Pro"))}});
    store_.on("GET", std::string(engine::testing::kLookupPath),
              {{200, engine::testing::focus_timer_lookup()}});
    // An empty search answer keeps any rank checks that run from needing more fake pages.
    store_.on("GET", std::string(engine::testing::kAppStoreSearchPath),
              {{200, engine::testing::search_answer({})}});
  }

  // The localization id "ail-1" must agree with the PATCH route above and the target the first
  // test checks.
  static json info_localization(const std::string& name) {
    return resource("appInfoLocalizations", "ail-1",
                    {{"locale", "en-US"}, {"name", name}, {"subtitle", "Deep work"}});
  }

  // A host on the test's folders whose agent publishes are answered `answer`.
  testing::HostProcess start(const std::string& answer, const std::string& timeout_ms = "120000",
                             const fakes::TempDir* data = nullptr) {
    // The default 120000 ms time-out is far longer than any step here, so only the "none" case
    // ever reaches it.
    return testing::HostProcess(
        {"--data-dir", (data ? *data : data_).path().string(), "--asc-base", asc_.server.url("/"),
         "--apple-lookup-base", store_.base_url(), "--apple-search-base",
         store_.url("/search-service"), "--apple-web-base", store_.url("/web"), "--publish-answer",
         answer, "--publish-confirm-timeout-ms", timeout_ms, "--pace-scale", "0"},
        runtime_.path());
  }

  // Connects the key and adds Focus Timer as an own app.
  void connect_and_add(BridgeClient& client) {
    const json credentials = {{"store", "apple"},
                              {"keyId", std::string(console_apple::testing::kKeyId)},
                              {"issuerId", std::string(console_apple::testing::kIssuerId)},
                              {"privateKeyPem", asc_.key.private_pem}};
    connect_and_add_own_app(client, "apple", credentials, kAppId);
  }

  // An option for en-US, chosen.
  void choose_option(BridgeClient& client, const std::string& title) {
    // The subtitle equals the console's, so the title is the only change the publish should send.
    const json listing = {{"locale", "en-US"}, {"title", title}, {"subtitle", "Deep work"}};
    EXPECT_EQ(road_ok(client, "optimizer.option.add", {{"projectId", "1"}, {"listing", listing}}),
              nullptr);
    // "opt-1" is taken to be the id of the first option added to project "1", which holds only on
    // a fresh data folder.
    EXPECT_EQ(
        road_ok(client, "optimizer.choose",
                {{"projectId", "1"}, {"optionId", "opt-1"}, {"corePhrases", {"focus timer"}}}),
        nullptr);
  }

  std::vector<std::string> patches() const {
    std::vector<std::string> bodies;
    for (const auto& sent : asc_.sent()) {
      // Target and body are joined into one string so a single find can check either.
      if (sent.method == "PATCH") bodies.push_back(sent.target + " " + sent.body);
    }
    return bodies;
  }

  FakeAsc asc_;
  fakes::FakeServer store_;
  fakes::TempDir data_;
  fakes::TempDir runtime_;
};

TEST_F(ConsoleRoad, AConnectedKeyListsItsAppsSetsUpAnOwnAppAndPublishesTheApprovedListing) {
  // Approving at once lets optimizer.publish go through without any user.
  auto host = start("approve");
  {
    const auto bridge = road_bridge(host);
    BridgeClient& client = *bridge;
    connect_and_add(client);
    const json accounts = road_ok(client, "console_accounts");
    ASSERT_EQ(accounts.size(), 1u);
    // The account label is the key id and the issuer id joined by a middle dot.
    EXPECT_EQ(accounts[0]["label"], std::string(console_apple::testing::kKeyId) + " \u00b7 " +
                                        std::string(console_apple::testing::kIssuerId));
    EXPECT_EQ(accounts[0]["status"], "ok");
    EXPECT_EQ(accounts[0]["appCount"], 1);
    const json apps = road_ok(client, "console_apps", {{"store", "apple"}});
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(apps[0]["id"], kAppId);
    EXPECT_EQ(apps[0]["released"], false);
    EXPECT_EQ(apps[0]["tracked"], true);
    EXPECT_EQ(road_ok(client, "next_version", {{"projectId", "1"}}),
              (json{{"editable", "1.1"}, {"suggested", "1.2"}}));

    choose_option(client, "Focus Timer Pro");
    // Example: version "1.1" is the one the fake lists as editable, so the publish targets it.
    EXPECT_EQ(road_ok(client, "optimizer.publish", {{"projectId", "1"}, {"versionString", "1.1"}}),
              nullptr);
    EXPECT_EQ(road_ok(client, "wait", {{"timeoutMs", 60000}})["idle"], true);
  }
  host.close_stdin();
  EXPECT_EQ(host.exit_status(), 0);

  const auto sent = patches();
  // Exactly one PATCH proves that the publish changed only the app info localization and no
  // version localization.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].find("/v1/appInfoLocalizations/ail-1"), std::string::npos);
  EXPECT_NE(sent[0].find("\"name\":\"Focus Timer Pro\""), std::string::npos) << sent[0];

  auto db = storage::open_database(storage::database_file(data_.path()));
  ASSERT_TRUE(db) << db.error().message();
  auto conn = db->lock().value();
  const auto listings = repos::list_listings(*conn, 1).value();
  ASSERT_EQ(listings.size(), 1u);
  // The stored listing keeps its Console source and takes the published title while keeping the
  // description read from the console.
  EXPECT_EQ(listings[0].source, repos::ListingSource::Console);
  EXPECT_EQ(listings[0].listing.title, "Focus Timer Pro");
  EXPECT_EQ(listings[0].listing.description, "Read from the console.");
}

TEST_F(ConsoleRoad, AnAgentsPublishTheUserRefusesOrNeverAnswersSendsNothing) {
  struct Case {
    std::string answer;
    std::string timeout_ms;
    std::string message;
  };
  // "refuse" answers at once with a long time-out, while "none" never answers and leaves a 200 ms
  // time-out to end the wait.
  const Case cases[] = {
      {"refuse", "120000", "the user did not approve this publish in the app"},
      {"none", "200", "publish confirmation timed out in the app; nothing was published"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // A fresh data folder per case keeps project "1" and option "opt-1" valid each time, while
    // asc_ is shared, so the final patches() check covers both cases.
    const fakes::TempDir data;
    auto host = start(c.answer, c.timeout_ms, &data);
    {
      const auto bridge = road_bridge(host);
      BridgeClient& client = *bridge;
      connect_and_add(client);
      choose_option(client, "Focus Timer Pro");
      // No versionString is passed here, unlike in the approving test.
      const json reply = client.call("optimizer.publish", {{"projectId", "1"}});
      EXPECT_EQ(reply["error"]["data"]["code"], "not_approved") << reply.dump();
      EXPECT_EQ(reply["error"]["message"], c.message) << reply.dump();
      EXPECT_EQ(road_ok(client, "wait", {{"timeoutMs", 60000}})["idle"], true);
    }
    host.close_stdin();
    EXPECT_EQ(host.exit_status(), 0);
    EXPECT_TRUE(patches().empty());
  }
}

// The same road with Google Play: a service account's key proven on its
// package, the app's listing read from an edit, and the approved title
// sent in an edit that is committed.
constexpr std::string_view kPackage = "com.example.habits";
// Every Play change goes through an edit under this path, and the fake always hands out edit "7".
const std::string kEdits = "/androidpublisher/v3/applications/" + std::string(kPackage) + "/edits";

class PlayConsoleRoad : public ::testing::Test {
 protected:
  // The routes cover opening an edit, reading its listings and details, patching en-US,
  // validating, committing and deleting the edit, so reading a listing and publishing can both run
  // to the end.
  PlayConsoleRoad() {
    const std::string edit = kEdits + "/7";
    google_.server.on("POST", kEdits, {{200, R"({"id":"7"})"}});
    google_.server.on(
        "GET", edit + "/listings",
        {{200,
          R"({"listings":[{"language":"en-US","title":"Habit Garden","shortDescription":"Grow habits",)"
          R"("fullDescription":"Read from the console."}]})"}});
    google_.server.on("GET", edit + "/details", {{200, R"({"defaultLanguage":"en-US"})"}});
    google_.server.on("PATCH", edit + "/listings/en-US", {{200, R"({"language":"en-US"})"}});
    google_.server.on("POST", edit + ":validate", {{200, R"({"id":"7"})"}});
    google_.server.on("POST", edit + ":commit", {{200, R"({"id":"7"})"}});
    google_.server.on("DELETE", edit, {{204}});
    // The store page's title and short description equal the console listing's, so only the title
    // differs once the option is chosen.
    store_google::testing::App app{std::string(kPackage), "Habit Garden"};
    app.short_description = "Grow habits";
    store_.on("GET", std::string(engine::testing::kPlayDetailsPath),
              {{200, store_google::testing::details_page(app)}});
    store_.on("GET", "/play/store/search", {{200, store_google::testing::search_page({})}});
  }

  testing::HostProcess start() {
    return testing::HostProcess(
        {"--data-dir", data_.path().string(), "--play-base", store_.url("/play"), "--play-api-base",
         google_.server.url(console_google::testing::kApiPath), "--oauth-token-url",
         google_.server.url("/token"), "--publish-answer", "approve", "--pace-scale", "0"},
        runtime_.path());
  }

  // Only PATCH requests and commits change the app, so opening, reading, validating or deleting an
  // edit is left out.
  std::vector<console_google::testing::Sent> changes() const {
    std::vector<console_google::testing::Sent> sent;
    for (auto& request : google_.api_sent()) {
      if (request.method == "PATCH" || request.target.find(":commit") != std::string::npos) {
        sent.push_back(request);
      }
    }
    return sent;
  }

  console_google::testing::FakeGoogle google_;
  fakes::FakeServer store_;
  fakes::TempDir data_;
  fakes::TempDir runtime_;
};

TEST_F(PlayConsoleRoad, AServiceAccountSetsUpAnOwnAppAndPublishesTheApprovedListing) {
  auto host = start();
  {
    const auto bridge = road_bridge(host);
    BridgeClient& client = *bridge;
    const json credentials = {{"store", "google"},
                              {"serviceAccountJson", google_.key_json()},
                              {"packageNames", {kPackage}}};
    connect_and_add_own_app(client, "google", credentials, std::string(kPackage));
    const json apps = road_ok(client, "console_apps", {{"store", "google"}});
    ASSERT_EQ(apps.size(), 1u) << apps;
    EXPECT_EQ(apps[0]["id"], kPackage);
    EXPECT_EQ(apps[0]["tracked"], true);
    // This is checked after set-up has read the listing from an edit, which must have opened and
    // left it without a patch or commit.
    EXPECT_TRUE(changes().empty()) << "reading the listing changes nothing";

    const json listing = {{"locale", "en-US"}, {"title", "Habit Garden Pro"}};
    EXPECT_EQ(road_ok(client, "optimizer.option.add", {{"projectId", "1"}, {"listing", listing}}),
              nullptr);
    EXPECT_EQ(road_ok(client, "optimizer.choose",
                      {{"projectId", "1"}, {"optionId", "opt-1"}, {"corePhrases", {"habit"}}}),
              nullptr);
    EXPECT_EQ(road_ok(client, "optimizer.publish", {{"projectId", "1"}}), nullptr);
    EXPECT_EQ(road_ok(client, "wait", {{"timeoutMs", 60000}})["idle"], true);
  }
  host.close_stdin();
  EXPECT_EQ(host.exit_status(), 0);

  const auto sent = changes();
  // Order matters: the patch must come before the commit of the same edit "7".
  ASSERT_EQ(sent.size(), 2u) << "one listing patched, then the edit committed; "
                             << google_.api_sent().size() << " requests";
  EXPECT_EQ(sent[0].target, kEdits + "/7/listings/en-US");
  EXPECT_NE(sent[0].body.find("\"title\":\"Habit Garden Pro\""), std::string::npos) << sent[0].body;
  // starts_with accepts anything after ":commit" in the target.
  EXPECT_TRUE(sent[1].target.starts_with(kEdits + "/7:commit")) << sent[1].target;

  auto db = storage::open_database(storage::database_file(data_.path()));
  ASSERT_TRUE(db) << db.error().message();
  auto conn = db->lock().value();
  const auto listings = repos::list_listings(*conn, 1).value();
  ASSERT_EQ(listings.size(), 1u);
  EXPECT_EQ(listings[0].source, repos::ListingSource::Console);
  // The description read from the console survives the publish, which changed only the title.
  EXPECT_EQ(listings[0].listing.description, "Read from the console.");
}

}  // namespace
}  // namespace engine_host
