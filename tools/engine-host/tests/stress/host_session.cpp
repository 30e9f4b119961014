/*
 * Starts an engine host process, reads the one JSON line it prints to learn the bridge socket and
 * token file, and keeps a client authenticated with that token; connect() opens more clients the
 * same way. The helpers read the job queue through the bridge's "wait" call and run SQLite's
 * integrity check on the data folder's database. client() may only be used once ready() is true.
 */
#include "tools/engine-host/tests/stress/host_session.h"

#include <signal.h>

#include <gtest/gtest.h>

#include <cstdint>

#include "libs/storage/tests/test_sql.h"
#include "storage/db.h"

namespace engine_host::testing {

using engine::testing::BridgeClient;
using nlohmann::json;

namespace {

std::vector<std::string> host_args(const std::filesystem::path& data_dir, const std::string& stores,
                                   std::vector<std::string> extra) {
  std::vector<std::string> args = {"--data-dir", data_dir.string(), "--throttle-pause-scale",
                                   "0",          "--pace-scale",    "0"};
  args.insert(args.end(), {"--apple-search-base", stores + "/search-service", "--apple-lookup-base",
                           stores, "--apple-web-base", stores + "/web", "--play-base", stores});
  // Caller arguments go last, after the fixed data folder, scale and store-base flags.
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

}  // namespace

HostSession::HostSession(const std::filesystem::path& data_dir,
                         const std::filesystem::path& runtime_dir, const std::string& stores,
                         std::vector<std::string> args, std::vector<std::string> env)
    : process_(host_args(data_dir, stores, std::move(args)), runtime_dir, std::nullopt,
               std::move(env)) {
  const auto line = process_.read_line();
  // With no line from the process, socket_ and client_ stay empty, so ready() is false.
  if (!line) return;
  // nlohmann::json::parse throws on a malformed line.
  const json endpoint = json::parse(*line);
  socket_ = endpoint["socket"].get<std::string>();
  token_ = read_file(endpoint["tokenFile"].get<std::string>());
  client_ = connect();
}

std::unique_ptr<BridgeClient> HostSession::connect() const {
  auto client = std::make_unique<BridgeClient>(socket_);
  if (!client->connected()) return nullptr;
  // A missing or refused auth reply compares unequal to true, so the client is dropped.
  if (client->call("auth", {{"token", token_}})["result"]["ok"] != true) return nullptr;
  return client;
}

void HostSession::kill() {
  process_.signal(SIGKILL);
  // Waits for the killed process, so a later session starts only after this one is gone.
  process_.exit_status();
}

bool HostSession::stop() {
  // Closes the session's own connection before asking the host to exit.
  client_.reset();
  process_.close_stdin();
  return process_.exit_status() == 0;
}

json job_when_idle(BridgeClient& client, std::string_view id) {
  const json reply = client.call("wait", {{"timeoutMs", 600'000}});
  EXPECT_EQ(reply["result"]["idle"], true) << reply.dump();
  for (const json& job : reply["result"]["jobs"]) {
    if (job["id"] == id) return job;
  }
  return nullptr;
}

std::string newest_job(BridgeClient& client, std::string_view kind) {
  const json reply = client.call("wait", {{"timeoutMs", 0}});
  std::string newest;
  std::int64_t highest = 0;
  for (const json& job : reply["result"]["jobs"]) {
    if (job["kind"] != kind) continue;
    const std::string id = job["id"];
    // Ids are compared as numbers, so "10" wins over "9", which a string comparison would not do;
    // ids of 0 or below are never picked.
    if (std::stoll(id) > highest) {
      highest = std::stoll(id);
      newest = id;
    }
  }
  return newest;
}

std::vector<std::string> integrity_check(const std::filesystem::path& data_dir) {
  auto db = storage::open_database(storage::database_file(data_dir));
  if (!db) return {"cannot open: " + db.error().message()};
  auto conn = db->lock();
  if (!conn) return {"cannot lock"};
  auto rows = storage::testing::test_sql(**conn).query_all(
      "PRAGMA integrity_check", [](const storage::Row& row) { return row.get<std::string>(0); });
  if (!rows) return {"cannot check: " + rows.error().message()};
  return *rows;
}

}  // namespace engine_host::testing
