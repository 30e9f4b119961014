#include <gtest/gtest.h>
#include <signal.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "libs/engine/tests/bridge_client.h"
#include "quor-core/clock.h"
#include "storage/db.h"
#include "storage/repos/jobs.h"
#include "storage/repos/settings.h"
#include "storage/transaction.h"
#include "tests/fakes/temp_dir.h"
#include "tools/engine-host/tests/host_process.h"

namespace engine_host {
namespace {

using nlohmann::json;
namespace repos = storage::repos;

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

  // Runs `step` on a connection of this process to the host's database.
  template <typename Step>
  auto with_database(Step step) {
    auto db = storage::open_database(storage::database_file(data_.path()));
    EXPECT_TRUE(db) << db.error().message();
    auto conn = db.value().lock();
    EXPECT_TRUE(conn);
    return step(**conn);
  }

  // A job as a running engine leaves it: claimed in the same transaction
  // that queues it, so no pump sees it queued.
  std::int64_t add_running_job() {
    return with_database([](storage::Connection& conn) {
      const auto now = quor_core::SystemClock::instance().now();
      auto transaction = storage::Transaction::begin(conn).value();
      const auto job = repos::insert_job(conn, {.kind = "check"}, now).value();
      EXPECT_TRUE(repos::claim_job(conn, job.id, now));
      EXPECT_TRUE(transaction.commit());
      return job.id;
    });
  }

  repos::JobState job_state(std::int64_t id) {
    return with_database(
        [id](storage::Connection& conn) { return repos::get_job(conn, id).value().state; });
  }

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

// Another login session starts a second engine on the same data folder,
// with a runtime folder of its own: it ends before it changes anything.
TEST_F(EngineHost, ASecondHostOnTheSameDataFolderEndsAndLeavesTheFirstAlone) {
  HostProcess first(args(), runtime_.path());
  const json endpoint = start(first);
  const std::string token_file = endpoint["tokenFile"];
  const std::string token = read_file(token_file);
  const std::int64_t job = add_running_job();

  fakes::TempDir other_runtime;
  const auto errors = other_runtime.path() / "stderr";
  {
    HostProcess second(args(), other_runtime.path(), errors);
    EXPECT_EQ(second.read_line(), std::nullopt);
    EXPECT_EQ(second.exit_status(), 1);
  }
  const std::string said = read_file(errors);
  EXPECT_NE(said.find("engine-host: another engine is already running on the data folder " +
                      data_.path().string() + "\n"),
            std::string::npos)
      << said;
  // No requeue, the same token, and the first host still serves its clients.
  EXPECT_EQ(job_state(job), repos::JobState::Running);
  EXPECT_EQ(read_file(token_file), token);
  {
    engine::testing::BridgeClient client(endpoint["socket"].get<std::string>());
    EXPECT_EQ(client.call("auth", {{"token", token}})["result"]["ok"], true);
  }

  // The data folder is free again once the first host has ended.
  first.close_stdin();
  ASSERT_EQ(first.exit_status(), 0);
  HostProcess third(args(), other_runtime.path());
  EXPECT_TRUE(third.read_line());
}

TEST_F(EngineHost, BadArgumentsEndItWithUsage) {
  HostProcess host({"--data-dir"}, runtime_.path());
  EXPECT_EQ(host.read_line(), std::nullopt);
  EXPECT_EQ(host.exit_status(), 2);
}

}  // namespace
}  // namespace engine_host
