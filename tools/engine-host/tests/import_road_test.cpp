// A keyword list imported through the bridge alone, as an AI client would:
// previewed, refused outside the user's folders, imported into a project.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "libs/engine/tests/bridge_client.h"
#include "storage/db.h"
#include "tests/fakes/fake_server.h"
#include "tests/fakes/temp_dir.h"
#include "tools/engine-host/tests/host_process.h"

namespace engine_host {
namespace {

using engine::testing::BridgeClient;
using nlohmann::json;
using testing::result_of;
namespace fs = std::filesystem;

// The list has three rows: a plain phrase, one with capitals and repeated spaces that is expected
// back as "rain noise", and a French row outside the project's markets, us and de.
constexpr char kList[] =
    "keyword,country,popularity\n"
    "sleep sounds,us,64\n"
    "Rain   Noise,us,30\n"
    "bruit blanc,fr,22\n";

// The list is written both under Downloads and directly in home; home_ is handed to the host as
// HOME, which places only the first copy inside a folder the bridge accepts.
class ImportRoad : public ::testing::Test {
 protected:
  ImportRoad() {
    fs::create_directories(home_.path() / "Downloads");
    std::ofstream(home_.path() / "Downloads" / "list.csv") << kList;
    std::ofstream(home_.path() / "list.csv") << kList;
    auto db = storage::open_database(storage::database_file(data_.path()));
    EXPECT_TRUE(db) << db.error().message();
    // The database handle is dropped when the constructor ends, before any host opens the
    // database.
    if (db) testing::seed_sleep_project(*db, /*with_ai=*/false);
  }

  fakes::TempDir home_;
  fakes::TempDir data_;
  fakes::TempDir runtime_;
  fakes::FakeServer stores_;
};

TEST_F(ImportRoad, AnAgentPreviewsAndImportsAListFromItsDownloads) {
  testing::with_host_bridge(
      data_.path(), runtime_.path(), stores_.base_url(), {"HOME=" + home_.path().string()},
      [&](BridgeClient& client) {
        // The preview returns the raw phrases, sorted with the capitalised one first, and the
        // countries sorted too.
        EXPECT_EQ(result_of(client, "import_preview",
                            {{"fileName", "list.csv"}, {"content", kList}, {"format", "csv"}}),
                  json::parse(R"({"format":"csv","rows":3,"apps":[],)"
                              R"("keywords":["Rain   Noise","bruit blanc","sleep sounds"],)"
                              R"("countries":["fr","us"],"skipped":0})"));

        // A file directly in home lies outside the allowed folders, so the call fails with the
        // code path_not_allowed.
        const json outside = client.call(
            "import.file", {{"path", (home_.path() / "list.csv").string()}, {"format", "csv"}});
        EXPECT_EQ(outside["error"]["data"]["code"], "path_not_allowed") << outside.dump();

        const std::string listed = (home_.path() / "Downloads" / "list.csv").string();
        EXPECT_EQ(result_of(client, "import.file",
                            {{"path", listed}, {"format", "csv"}, {"preview", true}}),
                  nullptr);
        EXPECT_EQ(result_of(client, "import.file",
                            {{"path", listed}, {"format", "csv"}, {"projectId", "1"}}),
                  nullptr);
        // Waiting for idle lets the import's jobs finish before the board is read.
        EXPECT_EQ(result_of(client, "wait", {{"timeoutMs", 60000}})["idle"], true);

        // The list's phrases of the project's markets are its keywords now,
        // with the imported popularity; France's phrase is not.
        std::map<std::string, json> popularity;
        const json board = result_of(client, "get_board", {{"projectId", "1"}});
        for (const json& section : board["sections"]) {
          for (const json& row : section["rows"]) {
            // The seeded keywords have no term, so no cell.
            if (row["cells"].contains("us")) {
              // Only rows with a us cell are collected, keyed by their label as the board shows
              // it.
              popularity[row["label"]] = row["cells"]["us"]["popularity"];
            }
          }
        }
        ASSERT_TRUE(popularity.contains("sleep sounds")) << board.dump();
        ASSERT_TRUE(popularity.contains("rain noise")) << board.dump();
        // "bruit blanc" is only in the French row, and France is not one of the project's markets.
        EXPECT_FALSE(popularity.contains("bruit blanc"));
        EXPECT_EQ(popularity.at("sleep sounds")["source"], "imported");
        EXPECT_EQ(popularity.at("sleep sounds")["score"], 64);
        EXPECT_EQ(popularity.at("rain noise")["score"], 30);
      });
}

}  // namespace
}  // namespace engine_host
