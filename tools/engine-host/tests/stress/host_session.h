#pragma once

// An engine host as the stress tests run it, again and again on one data
// folder: started with the stores at a fake server's address, laid out as
// the engine tests lay it out (App Store search under "/search-service",
// product pages under "/web"), without pacing or throttle pauses, a bridge client authenticated,
// and ended either cleanly or with SIGKILL.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "libs/engine/tests/bridge_client.h"
#include "tools/engine-host/tests/host_process.h"

namespace engine_host::testing {

class HostSession {
 public:
  // `args` come after the data folder and the four store bases; `env` as
  // HostProcess takes it.
  HostSession(const std::filesystem::path& data_dir, const std::filesystem::path& runtime_dir,
              const std::string& stores, std::vector<std::string> args = {},
              std::vector<std::string> env = {});

  // False when the host gave no endpoint or refused the token.
  bool ready() const { return client_ != nullptr; }
  engine::testing::BridgeClient& client() { return *client_; }
  // Another authenticated connection; null when it cannot connect.
  std::unique_ptr<engine::testing::BridgeClient> connect() const;

  // SIGKILL, then reaps the process.
  void kill();
  // Closes its input; true when it then exits with 0.
  bool stop();

 private:
  HostProcess process_;
  std::string socket_;
  std::string token_;
  std::unique_ptr<engine::testing::BridgeClient> client_;
};

// The job of `id` once the queue is idle (null when it is not among the
// recent jobs or the queue never went idle within the bridge's longest
// wait).
nlohmann::json job_when_idle(engine::testing::BridgeClient& client, std::string_view id);

// The id of the newest job of `kind`; empty when there is none.
std::string newest_job(engine::testing::BridgeClient& client, std::string_view kind);

// The rows PRAGMA integrity_check gives on the data folder's database
// ({"ok"} for a sound one).
std::vector<std::string> integrity_check(const std::filesystem::path& data_dir);

}  // namespace engine_host::testing
