// The AI jobs through the bridge alone: a fake Claude Code program on the
// host's private PATH is the user's agent, and the stores (asked by the
// rank checks the jobs queue) are played by a fake server.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "libs/engine/tests/bridge_client.h"
#include "libs/engine/tests/fake_claude.h"
#include "libs/engine/tests/stored_phrases.h"
#include "storage/db.h"
#include "storage/repos/keywords.h"
#include "storage/repos/projects.h"
#include "tests/fakes/fake_server.h"
#include "tests/fakes/temp_dir.h"
#include "tools/engine-host/tests/host_process.h"

namespace engine_host {
namespace {

using engine::testing::BridgeClient;
using engine::testing::FakeClaude;
using engine::testing::stored_phrases;
using engine::testing::StoredPhrase;
using nlohmann::json;
namespace repos = storage::repos;

class AiJobsRoad : public ::testing::Test {
 protected:
  // An App Store project "1" in us (main) and de tracking "sleep" (keyword
  // "1") and "white noise"; Claude Code is the chosen agent when `with_ai`.
  void seed(bool with_ai) {
    on_database(
        [&](const storage::SharedConnection& db) { testing::seed_sleep_project(db, with_ai); });
  }

  // Starts a host on the data folder that finds only the fake agent, hands
  // `body` an authenticated bridge client, then stops the host.
  void with_bridge(const std::function<void(BridgeClient&)>& body) {
    testing::with_host_bridge(data_.path(), runtime_.path(), stores_.base_url(),
                              claude_.environment(), body);
  }

  // The status of the first job of `kind` once it has finished (the rank
  // check it queues may still run); "unfinished" if it never does.
  static std::string finished_job(BridgeClient& client, std::string_view kind) {
    for (int look = 0; look < 120; ++look) {
      const json reply = client.call("wait", {{"timeoutMs", 1000}});
      for (const json& job : reply["result"]["jobs"]) {
        if (job["kind"] != kind) continue;
        if (job["status"] != "queued" && job["status"] != "running") {
          EXPECT_EQ(job["error"], nullptr) << job.dump();
          return job["status"];
        }
      }
    }
    return "unfinished";
  }

  // Run after the host stopped.
  void on_database(const std::function<void(const storage::SharedConnection&)>& body) {
    auto db = storage::open_database(storage::database_file(data_.path()));
    ASSERT_TRUE(db) << db.error().message();
    body(*db);
  }

  std::vector<repos::Keyword> keywords(std::int64_t project_id) {
    std::vector<repos::Keyword> found;
    on_database([&](const storage::SharedConnection& db) {
      found = repos::list_keywords(**db.lock(), project_id).value();
    });
    return found;
  }

  std::map<std::string, StoredPhrase> phrases(std::int64_t project_id) {
    std::map<std::string, StoredPhrase> found;
    on_database(
        [&](const storage::SharedConnection& db) { found = stored_phrases(db, project_id); });
    return found;
  }

  FakeClaude claude_;
  fakes::FakeServer stores_;
  fakes::TempDir data_;
  fakes::TempDir runtime_;
};

TEST_F(AiJobsRoad, KeywordLocalizeStoresTheAgentsPhraseWhereTheStoreIsNotSearchedInEnglish) {
  seed(true);
  with_bridge([](BridgeClient& client) {
    EXPECT_EQ(client.call("keyword.localize", {{"id", "1"}})["result"], nullptr);
    EXPECT_EQ(finished_job(client, "localize"), "done");
  });
  const std::map<std::string, StoredPhrase> expected = {
      {"sleep/de", {FakeClaude::german("sleep"), repos::TermSource::Ai}},
      {"sleep/us", {"sleep", repos::TermSource::Verbatim}}};
  EXPECT_EQ(phrases(1), expected);
}

TEST_F(AiJobsRoad, KeywordsSuggestAddsTheAgentsIdeasWithTheirPhrases) {
  seed(true);
  with_bridge([](BridgeClient& client) {
    EXPECT_EQ(client.call("keywords.suggest", {{"projectId", "1"}, {"count", 5}})["result"],
              nullptr);
    EXPECT_EQ(finished_job(client, "suggest"), "done");
  });
  std::vector<std::string> ideas;
  for (const repos::Keyword& keyword : keywords(1)) {
    if (keyword.source != repos::KeywordSource::Ai) continue;
    EXPECT_EQ(keyword.section, quor_core::KeywordSection::Idea) << keyword.label;
    ideas.push_back(keyword.label);
  }
  // The listing phrase it names ("sleep") is tracked already.
  EXPECT_EQ(ideas, FakeClaude::suggested_ideas());
  const auto stored = phrases(1);
  EXPECT_EQ(stored.size(), 2 * ideas.size());
  for (const std::string& idea : ideas) {
    EXPECT_EQ(stored.at(idea + "/de"),
              (StoredPhrase{FakeClaude::german(idea), repos::TermSource::Ai}));
    EXPECT_EQ(stored.at(idea + "/us"), (StoredPhrase{idea, repos::TermSource::Verbatim}));
  }
}

TEST_F(AiJobsRoad, ProjectBrainstormFillsTheNewProjectFromTheAgentsIdeas) {
  seed(true);
  with_bridge([](BridgeClient& client) {
    EXPECT_EQ(client.call("project.brainstorm", {{"store", "apple"},
                                                 {"brief", "calm sounds to fall asleep"},
                                                 {"markets", {"us", "de"}}})["result"],
              nullptr);
    EXPECT_EQ(finished_job(client, "brainstorm"), "done");
  });
  on_database([](const storage::SharedConnection& db) {
    const auto project = repos::get_project(**db.lock(), 2);
    ASSERT_TRUE(project);
    EXPECT_EQ(project->name, FakeClaude::kBrainstormTitle);
    EXPECT_EQ(project->tagline, FakeClaude::kBrainstormTagline);
  });
  std::vector<std::string> labels;
  for (const repos::Keyword& keyword : keywords(2)) labels.push_back(keyword.label);
  EXPECT_EQ(labels, FakeClaude::brainstormed_phrases());
  const auto stored = phrases(2);
  for (const std::string& phrase : FakeClaude::brainstormed_phrases()) {
    EXPECT_EQ(stored.at(phrase + "/de"),
              (StoredPhrase{FakeClaude::german(phrase), repos::TermSource::Ai}));
  }
}

TEST_F(AiJobsRoad, WithoutAChosenAgentTheAiActionsAreRefusedBeforeAnythingIsQueued) {
  seed(false);
  with_bridge([](BridgeClient& client) {
    const std::vector<std::pair<std::string, json>> calls = {
        {"keywords.suggest", {{"projectId", "1"}}},
        {"project.brainstorm", {{"store", "apple"}, {"brief", "calm sounds to fall asleep"}}}};
    for (const auto& [method, params] : calls) {
      const json reply = client.call(method, params);
      EXPECT_EQ(reply["error"]["data"]["code"], "ai_not_configured") << reply.dump();
    }
    EXPECT_EQ(client.call("wait", {{"timeoutMs", 0}})["result"]["jobs"], json::array());
  });
  EXPECT_TRUE(claude_.calls().empty());
  on_database([](const storage::SharedConnection& db) {
    EXPECT_EQ(repos::list_projects(**db.lock()).value().size(), 1u);
  });
}

}  // namespace
}  // namespace engine_host
