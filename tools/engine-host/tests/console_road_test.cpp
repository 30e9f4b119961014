// A developer-console account connected, an own app set up from its
// console listing and an approved listing published, all through the
// bridge, with App Store Connect and the App Store played by fake servers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "libs/console-apple/tests/fake_asc.h"
#include "libs/engine/tests/app_store_answers.h"
#include "libs/engine/tests/bridge_client.h"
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

const std::string kAppId(engine::testing::kFocusTimerId);

class ConsoleRoad : public ::testing::Test {
 protected:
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
    asc_.server.on("PATCH", "/v1/appInfoLocalizations/ail-1",
                   {{200, single(info_localization("Focus Timer Pro"))}});
    store_.on("GET", std::string(engine::testing::kLookupPath),
              {{200, engine::testing::focus_timer_lookup()}});
    store_.on("GET", std::string(engine::testing::kAppStoreSearchPath),
              {{200, engine::testing::search_answer({})}});
  }

  static json info_localization(const std::string& name) {
    return resource("appInfoLocalizations", "ail-1",
                    {{"locale", "en-US"}, {"name", name}, {"subtitle", "Deep work"}});
  }

  // A host on the test's folders whose agent publishes are answered `answer`.
  testing::HostProcess start(const std::string& answer, const std::string& timeout_ms = "120000",
                             const fakes::TempDir* data = nullptr) {
    return testing::HostProcess(
        {"--data-dir", (data ? *data : data_).path().string(), "--asc-base", asc_.server.url("/"),
         "--apple-lookup-base", store_.base_url(), "--apple-search-base",
         store_.url("/search-service"), "--apple-web-base", store_.url("/web"), "--publish-answer",
         answer, "--publish-confirm-timeout-ms", timeout_ms},
        runtime_.path());
  }

  static std::unique_ptr<BridgeClient> connect(testing::HostProcess& host) {
    const auto line = host.read_line();
    EXPECT_TRUE(line) << "no endpoint line";
    const json endpoint = json::parse(line.value_or("{}"));
    auto client = std::make_unique<BridgeClient>(endpoint.value("socket", ""));
    const std::string token = testing::read_file(endpoint.value("tokenFile", ""));
    EXPECT_EQ(client->call("auth", {{"token", token}})["result"]["ok"], true);
    return client;
  }

  static json ok(BridgeClient& client, std::string_view method, const json& params = nullptr) {
    const json reply = client.call(method, params);
    EXPECT_FALSE(reply.contains("error")) << method << ": " << reply.dump();
    return reply.value("result", json());
  }

  // Connects the key, adds the app as an own app and waits for its set-up.
  void connect_and_add(BridgeClient& client) {
    const json credentials = {{"store", "apple"},
                              {"keyId", std::string(console_apple::testing::kKeyId)},
                              {"issuerId", std::string(console_apple::testing::kIssuerId)},
                              {"privateKeyPem", asc_.key.private_pem}};
    EXPECT_EQ(ok(client, "console.connect", {{"store", "apple"}, {"credentials", credentials}}),
              nullptr);
    EXPECT_EQ(
        ok(client, "project.add", {{"store", "apple"}, {"appIdOrUrl", kAppId}, {"kind", "mine"}}),
        nullptr);
    EXPECT_EQ(ok(client, "wait", {{"timeoutMs", 60000}})["idle"], true);
  }

  // An option for en-US, chosen.
  void choose_option(BridgeClient& client, const std::string& title) {
    const json listing = {{"locale", "en-US"}, {"title", title}, {"subtitle", "Deep work"}};
    EXPECT_EQ(ok(client, "optimizer.option.add", {{"projectId", "1"}, {"listing", listing}}),
              nullptr);
    EXPECT_EQ(ok(client, "optimizer.choose",
                 {{"projectId", "1"}, {"optionId", "opt-1"}, {"corePhrases", {"focus timer"}}}),
              nullptr);
  }

  std::vector<std::string> patches() const {
    std::vector<std::string> bodies;
    for (const auto& sent : asc_.sent()) {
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
  auto host = start("approve");
  {
    const auto bridge = connect(host);
    BridgeClient& client = *bridge;
    connect_and_add(client);
    const json accounts = ok(client, "console_accounts");
    ASSERT_EQ(accounts.size(), 1u);
    EXPECT_EQ(accounts[0]["label"], std::string(console_apple::testing::kKeyId) + " \u00b7 " +
                                        std::string(console_apple::testing::kIssuerId));
    EXPECT_EQ(accounts[0]["status"], "ok");
    EXPECT_EQ(accounts[0]["appCount"], 1);
    const json apps = ok(client, "console_apps", {{"store", "apple"}});
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(apps[0]["id"], kAppId);
    EXPECT_EQ(apps[0]["released"], false);
    EXPECT_EQ(apps[0]["tracked"], true);
    EXPECT_EQ(ok(client, "next_version", {{"projectId", "1"}}),
              (json{{"editable", "1.1"}, {"suggested", "1.2"}}));

    choose_option(client, "Focus Timer Pro");
    EXPECT_EQ(ok(client, "optimizer.publish", {{"projectId", "1"}, {"versionString", "1.1"}}),
              nullptr);
    EXPECT_EQ(ok(client, "wait", {{"timeoutMs", 60000}})["idle"], true);
  }
  host.close_stdin();
  EXPECT_EQ(host.exit_status(), 0);

  const auto sent = patches();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].find("/v1/appInfoLocalizations/ail-1"), std::string::npos);
  EXPECT_NE(sent[0].find("\"name\":\"Focus Timer Pro\""), std::string::npos) << sent[0];

  auto db = storage::open_database(storage::database_file(data_.path()));
  ASSERT_TRUE(db) << db.error().message();
  auto conn = db->lock().value();
  const auto listings = repos::list_listings(*conn, 1).value();
  ASSERT_EQ(listings.size(), 1u);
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
  const Case cases[] = {
      {"refuse", "120000", "the user did not approve this publish in the app"},
      {"none", "200", "publish confirmation timed out in the app; nothing was published"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    const fakes::TempDir data;
    auto host = start(c.answer, c.timeout_ms, &data);
    {
      const auto bridge = connect(host);
      BridgeClient& client = *bridge;
      connect_and_add(client);
      choose_option(client, "Focus Timer Pro");
      const json reply = client.call("optimizer.publish", {{"projectId", "1"}});
      EXPECT_EQ(reply["error"]["data"]["code"], "not_approved") << reply.dump();
      EXPECT_EQ(reply["error"]["message"], c.message) << reply.dump();
      EXPECT_EQ(ok(client, "wait", {{"timeoutMs", 60000}})["idle"], true);
    }
    host.close_stdin();
    EXPECT_EQ(host.exit_status(), 0);
    EXPECT_TRUE(patches().empty());
  }
}

}  // namespace
}  // namespace engine_host
