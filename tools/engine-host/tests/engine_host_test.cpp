#include <gtest/gtest.h>
#include <signal.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "libs/engine/tests/bridge_client.h"
#include "storage/db.h"
#include "storage/repos/settings.h"
#include "tests/fakes/temp_dir.h"
#include "tools/engine-host/tests/host_process.h"

namespace engine_host {
namespace {

using nlohmann::json;

using testing::HostProcess;
using testing::read_file;

class EngineHost : public ::testing::Test {
 protected:
  // Starts the host and reads its endpoint line.
  json start(HostProcess& host) {
    auto line = host.read_line();
    EXPECT_TRUE(line) << "no endpoint line";
    return line ? json::parse(*line) : json();
  }

  std::vector<std::string> args() const { return {"--data-dir", data_.path().string()}; }

  fakes::TempDir data_;
  fakes::TempDir runtime_;
};

TEST_F(EngineHost, AClientDrivesTheEngineThroughTheBridgeUntilStandardInputCloses) {
  HostProcess host(args(), runtime_.path());
  const json endpoint = start(host);
  EXPECT_EQ(endpoint["tokenFile"], (data_.path() / "mcp.token").string());
  const std::string socket = endpoint["socket"];
  {
    engine::testing::BridgeClient client(socket);
    ASSERT_TRUE(client.connected());
    ASSERT_EQ(client.call(
                  "auth",
                  {{"token", read_file(endpoint["tokenFile"].get<std::string>())}})["result"]["ok"],
              true);
    EXPECT_EQ(client.call("folder.create", {{"name", "Games"}})["result"], nullptr);
    EXPECT_EQ(client.call("wait", {{"timeoutMs", 10000}})["result"]["idle"], true);
    const json snapshot = client.call("get_snapshot")["result"];
    ASSERT_EQ(snapshot["folders"].size(), 1u);
    EXPECT_EQ(snapshot["folders"][0]["name"], "Games");
  }
  host.close_stdin();
  EXPECT_EQ(host.exit_status(), 0);
  EXPECT_FALSE(std::filesystem::exists(socket));
}

TEST_F(EngineHost, SigtermEndsItCleanly) {
  HostProcess host(args(), runtime_.path());
  const json endpoint = start(host);
  host.signal(SIGTERM);
  EXPECT_EQ(host.exit_status(), 0);
  EXPECT_FALSE(std::filesystem::exists(endpoint["socket"].get<std::string>()));
}

// The scheduler's first tick runs at start and finishes before the exit.
TEST_F(EngineHost, ItsSchedulerPurgesAndMaintainsTheDatabaseAtStart) {
  {
    HostProcess host(args(), runtime_.path());
    start(host);
    host.close_stdin();
    ASSERT_EQ(host.exit_status(), 0);
  }
  auto db = storage::open_database(storage::database_file(data_.path()));
  ASSERT_TRUE(db);
  auto conn = db->lock();
  ASSERT_TRUE(conn);
  namespace repos = storage::repos;
  EXPECT_TRUE(repos::read_setting_text(**conn, repos::kRetentionDayKey).value());
  EXPECT_TRUE(repos::read_setting_text(**conn, repos::kOptimizeDayKey).value());
}

TEST_F(EngineHost, BadArgumentsEndItWithUsage) {
  HostProcess host({"--data-dir"}, runtime_.path());
  EXPECT_EQ(host.read_line(), std::nullopt);
  EXPECT_EQ(host.exit_status(), 2);
}

}  // namespace
}  // namespace engine_host
