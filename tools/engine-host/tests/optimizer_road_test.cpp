// The listing optimizer through the bridge alone, with the engine host as
// its own process: a fake Claude Code program on the host's private PATH is
// the user's agent and a fake server plays the stores.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "libs/engine/tests/bridge_client.h"
#include "libs/engine/tests/fake_claude.h"
#include "storage/db.h"
#include "tests/fakes/fake_server.h"
#include "tests/fakes/temp_dir.h"
#include "tools/engine-host/tests/host_process.h"

namespace engine_host {
namespace {

using engine::testing::BridgeClient;
using engine::testing::FakeClaude;
using nlohmann::json;

class OptimizerRoad : public ::testing::Test {
 protected:
  // An App Store project "1" of the user's app "Sleep" in us (main) and de,
  // tracking "sleep" and "white noise"; Claude Code is the chosen agent.
  void SetUp() override {
    auto db = storage::open_database(storage::database_file(data_.path()));
    ASSERT_TRUE(db) << db.error().message();
    testing::seed_sleep_project(*db, /*with_ai=*/true);
  }

  void with_bridge(const std::function<void(BridgeClient&)>& body) {
    testing::with_host_bridge(data_.path(), runtime_.path(), stores_.base_url(),
                              claude_.environment(), body);
  }

  // Sends the action, then waits until the optimizer jobs have all ended;
  // the last one's status and error.
  static json run(BridgeClient& client, const std::string& method, const json& params) {
    const json sent = client.call(method, params);
    EXPECT_EQ(sent["result"], nullptr) << method << ": " << sent.dump();
    ++runs_;
    for (int look = 0; look < 300; ++look) {
      const json reply = client.call("wait", {{"timeoutMs", 1000}});
      std::vector<json> ended;
      bool open = false;
      for (const json& job : reply["result"]["jobs"]) {
        if (job["kind"] != "optimizer") continue;
        if (job["status"] == "queued" || job["status"] == "running") {
          open = true;
        } else {
          ended.push_back(job);
        }
      }
      if (open || static_cast<int>(ended.size()) < runs_) continue;
      return *std::ranges::max_element(
          ended, {}, [](const json& job) { return std::stoll(job["id"].get<std::string>()); });
    }
    return {{"status", "unfinished"}};
  }

  inline static int runs_ = 0;
  FakeClaude claude_;
  fakes::FakeServer stores_;
  fakes::TempDir data_;
  fakes::TempDir runtime_;
};

TEST_F(OptimizerRoad, FromTheStartThroughTheChoiceAndTheLocalesToTheLongCopy) {
  runs_ = 0;
  with_bridge([](BridgeClient& client) {
    const json project = {{"projectId", "1"}};
    json ended = run(client, "optimizer.start", {{"projectId", "1"}, {"locale", "en-US"}});
    ASSERT_EQ(ended["status"], "done") << ended.dump();

    json state = client.call("get_optimizer", project)["result"];
    ASSERT_EQ(state["options"].size(), 3u) << state.dump();
    std::vector<std::string> titles;
    for (const json& option : state["options"]) titles.push_back(option["listing"]["title"]);
    EXPECT_EQ(titles, FakeClaude::option_titles());
    EXPECT_EQ(state["options"][0]["recommended"], true);
    EXPECT_EQ(state["step"], "options");

    EXPECT_EQ(client.call("optimizer.choose", {{"projectId", "1"},
                                               {"optionId", "opt-1"},
                                               {"corePhrases", {"sleep"}}})["result"],
              nullptr);
    // The project's markets first: German alone.
    ended = run(client, "optimizer.localize", project);
    ASSERT_EQ(ended["status"], "done") << ended.dump();
    state = client.call("get_optimizer", project)["result"];
    ASSERT_EQ(state["locales"].size(), 1u) << state.dump();
    EXPECT_EQ(state["locales"][0]["locale"], "de-DE");
    EXPECT_EQ(state["locales"][0]["status"], "ready");
    EXPECT_EQ(state["locales"][0]["listing"]["title"], FakeClaude::kLocaleTitle);

    // Then every listing language of the App Store, in batches.
    ended = run(client, "optimizer.localize", {{"projectId", "1"}, {"scope", "all"}});
    ASSERT_EQ(ended["status"], "done") << ended.dump();
    state = client.call("get_optimizer", project)["result"];
    EXPECT_EQ(state["localizeScope"], "all");
    EXPECT_EQ(state["failedLocales"], json::array());
    ASSERT_EQ(state["locales"].size(), 49u) << state.dump();  // the main en-US left out
    for (const json& draft : state["locales"]) {
      SCOPED_TRACE(draft["locale"].get<std::string>());
      EXPECT_EQ(draft["status"], "ready");
      EXPECT_EQ(draft["listing"]["title"], FakeClaude::kLocaleTitle);
      ASSERT_EQ(draft["candidates"].size(), 1u);
      EXPECT_EQ(draft["candidates"][0]["keyword"], "sleep");
      std::vector<std::string> phrases;
      for (const json& option : draft["candidates"][0]["options"])
        phrases.push_back(option["phrase"]);
      // Only German has a translation from the agent; the others keep "sleep".
      if (draft["locale"] == "de-DE") {
        EXPECT_EQ(phrases, (std::vector<std::string>{FakeClaude::german("sleep"), "sleep"}));
      } else {
        EXPECT_EQ(phrases, std::vector<std::string>{"sleep"});
      }
    }

    ended = run(client, "optimizer.copy.rewrite", project);
    ASSERT_EQ(ended["status"], "done") << ended.dump();
    state = client.call("get_optimizer", project)["result"];
    EXPECT_EQ(state["step"], "ready");
    EXPECT_EQ(state["copy"]["description"], FakeClaude::kDescription);
    EXPECT_EQ(state["copy"]["promotionalText"], "Calm sounds every night.");
    EXPECT_EQ(state["lastError"], nullptr);
  });
}

}  // namespace
}  // namespace engine_host
