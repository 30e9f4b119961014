// A whole session of an AI client, through the bridge alone, against a host
// whose App Store is a fake server of this test.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "libs/engine/tests/app_store_answers.h"
#include "libs/engine/tests/bridge_client.h"
#include "tests/fakes/fake_server.h"
#include "tests/fakes/temp_dir.h"
#include "tools/engine-host/tests/host_process.h"

namespace engine_host {
namespace {

using engine::testing::BridgeClient;
using engine::testing::kFocusTimerId;
using nlohmann::json;
using testing::result_of;

// A search page with three rivals and Focus Timer at `rank`.
fakes::Reply ranked_page(int rank) {
  std::vector<std::string> ids = {"901", "902", "903"};
  ids.insert(ids.begin() + (rank - 1), std::string(kFocusTimerId));
  return {200, engine::testing::search_answer(ids), {{"Content-Type", "application/json"}}};
}

// Waits for the queue to drain; false when it did not within a minute.
bool wait_idle(BridgeClient& client) {
  return result_of(client, "wait", {{"timeoutMs", 60000}}).value("idle", false);
}

// The US rank of each keyword of the board, by label.
std::map<std::string, std::optional<int>> us_ranks(const json& board) {
  std::map<std::string, std::optional<int>> ranks;
  for (const json& section : board["sections"]) {
    for (const json& row : section["rows"]) {
      const json& rank = row["cells"]["us"]["rank"];
      ranks[row["label"]] = rank.is_null() ? std::nullopt : std::optional(rank.get<int>());
    }
  }
  return ranks;
}

// What the job progress events of a subscribed connection told.
struct Progress {
  std::set<std::string> finished_kinds;
  std::set<std::string> notes;
};

// Reads the events that came until the job that noted `note` finished;
// fails the test after the client's read time-out when it never does.
Progress progress_until_finished(BridgeClient& events, std::string_view note) {
  Progress progress;
  json noting_job;
  while (auto line = events.read_line()) {
    const json event = json::parse(*line);
    if (event["params"]["channel"] != "jobs://progress") continue;
    const json& job = event["params"]["payload"];
    if (job["message"].is_string()) progress.notes.insert(job["message"]);
    if (job["message"] == note) noting_job = job["id"];
    if (job["status"] != "done") continue;
    progress.finished_kinds.insert(job["kind"]);
    if (job["id"] == noting_job) return progress;
  }
  ADD_FAILURE() << "no job noting \"" << note << "\" finished";
  return progress;
}

TEST(EngineHostSession, AnAddedAppIsSetUpCheckedAndRankedThroughTheBridge) {
  fakes::FakeServer store;
  store.on("GET", std::string(engine::testing::kLookupPath),
           {{200, engine::testing::focus_timer_lookup()}});
  store.on("GET", std::string(engine::testing::kFocusTimerPagePath),
           {{200, engine::testing::focus_timer_page("")}});
  // The first check searches the seeded keyword; later ones search only the
  // new keyword, as today's page of the first is kept.
  store.on("GET", std::string(engine::testing::kAppStoreSearchPath),
           {ranked_page(1), ranked_page(3)});
  const fakes::TempDir data;
  const fakes::TempDir runtime;
  const std::string base = store.base_url();
  testing::HostProcess host(
      {"--data-dir", data.path().string(), "--apple-search-base", base + "/search-service",
       "--apple-lookup-base", base, "--apple-web-base", base + "/web", "--throttle-pause-scale",
       "0", "--pace-scale", "0"},
      runtime.path());
  const auto line = host.read_line();
  ASSERT_TRUE(line) << "no endpoint line";
  const json endpoint = json::parse(*line);
  const std::string token = testing::read_file(endpoint["tokenFile"].get<std::string>());

  BridgeClient client(endpoint["socket"].get<std::string>());
  BridgeClient events(endpoint["socket"].get<std::string>());
  ASSERT_TRUE(client.connected() && events.connected());
  ASSERT_EQ(result_of(client, "auth", {{"token", token}})["ok"], true);
  ASSERT_EQ(result_of(events, "auth", {{"token", token}})["ok"], true);
  ASSERT_EQ(result_of(events, "subscribe")["ok"], true);

  EXPECT_EQ(result_of(client, "project.add",
                      {{"store", "apple"},
                       {"appIdOrUrl", engine::testing::kFocusTimerLink},
                       {"kind", "mine"},
                       {"markets", {"us"}}}),
            nullptr);
  ASSERT_TRUE(wait_idle(client));
  const json projects = result_of(client, "get_snapshot")["projects"];
  ASSERT_EQ(projects.size(), 1u);
  EXPECT_EQ(projects[0]["name"], "Focus Timer");
  const std::string project_id = projects[0]["id"];

  EXPECT_EQ(result_of(client, "keyword.add",
                      {{"projectId", project_id},
                       {"label", "timer"},
                       {"localize", false},
                       {"section", "listing"}}),
            nullptr);
  EXPECT_EQ(result_of(client, "check.run", {{"projectId", project_id}}), nullptr);
  ASSERT_TRUE(wait_idle(client));

  const json board = result_of(client, "get_board", {{"projectId", project_id}});
  EXPECT_EQ(us_ranks(board),
            (std::map<std::string, std::optional<int>>{{"focus timer", 1}, {"timer", 3}}));
  EXPECT_EQ(store.requests().size(), 4u) << "one lookup, one page and two searches";
  // The set-up (a resync job), the localisation that keyword.add queues and
  // the checks.
  const Progress progress = progress_until_finished(events, "US \u00b7 timer");
  EXPECT_EQ(progress.finished_kinds, (std::set<std::string>{"check", "localize", "resync"}));
  EXPECT_TRUE(progress.notes.contains("US \u00b7 focus timer"));
}

}  // namespace
}  // namespace engine_host
