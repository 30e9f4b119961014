// A keyword list imported through the bridge alone, as an AI client would:
// previewed, refused outside the user's folders, imported into a project.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "libs/engine/tests/bridge_client.h"
#include "quor-core/clock.h"
#include "storage/db.h"
#include "storage/repos/project_markets.h"
#include "storage/repos/projects.h"
#include "tests/fakes/temp_dir.h"
#include "tools/engine-host/tests/host_process.h"

namespace engine_host {
namespace {

using engine::testing::BridgeClient;
using nlohmann::json;
namespace fs = std::filesystem;
namespace repos = storage::repos;

constexpr char kList[] =
    "keyword,country,popularity\n"
    "sleep sounds,us,64\n"
    "Rain   Noise,us,30\n"
    "bruit blanc,fr,22\n";

class ImportRoad : public ::testing::Test {
 protected:
  ImportRoad() {
    fs::create_directories(home_.path() / "Downloads");
    std::ofstream(home_.path() / "Downloads" / "list.csv") << kList;
    std::ofstream(home_.path() / "list.csv") << kList;
  }

  // An App Store project "1" tracking the us market.
  void seed_project() {
    auto db = storage::open_database(storage::database_file(data_.path()));
    ASSERT_TRUE(db) << db.error().message();
    auto conn = db->lock().value();
    const auto project = repos::insert_project(
        *conn,
        repos::NewProject(quor_core::Store::Apple, repos::ProjectKind::Mine, "Sleep", "us")
            .with_store_app_id("123"),
        quor_core::SystemClock::instance().now());
    ASSERT_TRUE(project);
    ASSERT_TRUE(repos::replace_project_markets(*conn, project->id, std::vector<std::string>{"us"}));
  }

  fakes::TempDir home_;
  fakes::TempDir data_;
  fakes::TempDir runtime_;
};

json result_of(BridgeClient& client, std::string_view method, const json& params) {
  const json reply = client.call(method, params);
  EXPECT_FALSE(reply.contains("error")) << method << ": " << reply.dump();
  return reply.value("result", json());
}

TEST_F(ImportRoad, AnAgentPreviewsAndImportsAListFromItsDownloads) {
  ASSERT_NO_FATAL_FAILURE(seed_project());
  testing::HostProcess host({"--data-dir", data_.path().string()}, runtime_.path(), std::nullopt,
                            {"HOME=" + home_.path().string()});
  const auto line = host.read_line();
  ASSERT_TRUE(line) << "no endpoint line";
  const json endpoint = json::parse(*line);
  {
    BridgeClient client(endpoint["socket"].get<std::string>());
    const std::string token = testing::read_file(endpoint["tokenFile"].get<std::string>());
    ASSERT_EQ(client.call("auth", {{"token", token}})["result"]["ok"], true);

    EXPECT_EQ(result_of(client, "import_preview",
                        {{"fileName", "list.csv"}, {"content", kList}, {"format", "csv"}}),
              json::parse(R"({"format":"csv","rows":3,"apps":[],)"
                          R"("keywords":["Rain   Noise","bruit blanc","sleep sounds"],)"
                          R"("countries":["fr","us"],"skipped":0})"));

    const json outside = client.call(
        "import.file", {{"path", (home_.path() / "list.csv").string()}, {"format", "csv"}});
    EXPECT_EQ(outside["error"]["data"]["code"], "path_not_allowed") << outside.dump();

    const std::string listed = (home_.path() / "Downloads" / "list.csv").string();
    EXPECT_EQ(
        result_of(client, "import.file", {{"path", listed}, {"format", "csv"}, {"preview", true}}),
        nullptr);
    EXPECT_EQ(
        result_of(client, "import.file", {{"path", listed}, {"format", "csv"}, {"projectId", "1"}}),
        nullptr);
    EXPECT_EQ(result_of(client, "wait", {{"timeoutMs", 60000}})["idle"], true);

    // The list's phrases of the project's market are its keywords now, with
    // the imported popularity.
    std::map<std::string, json> popularity;
    const json board = result_of(client, "get_board", {{"projectId", "1"}});
    for (const json& section : board["sections"]) {
      for (const json& row : section["rows"]) {
        popularity[row["label"]] = row["cells"]["us"]["popularity"];
      }
    }
    ASSERT_EQ(popularity.size(), 2u) << board.dump();
    EXPECT_EQ(popularity.at("sleep sounds")["source"], "imported");
    EXPECT_EQ(popularity.at("sleep sounds")["score"], 64);
    EXPECT_EQ(popularity.at("rain noise")["score"], 30);
  }
  host.close_stdin();
  EXPECT_EQ(host.exit_status(), 0);
}

}  // namespace
}  // namespace engine_host
