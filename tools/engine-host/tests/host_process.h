#pragma once

// The engine host as a test runs it: its standard input and output are
// pipes, its sockets go to a runtime folder of the test.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "storage/db.h"

namespace engine::testing {
class BridgeClient;
}  // namespace engine::testing

namespace engine_host::testing {

class HostProcess {
 public:
  // Its standard error goes to `error_file` when given, else to the test's.
  // `env` entries ("NAME=value") replace the test's own variables of that
  // name; the rest of the test's environment is passed on.
  HostProcess(std::vector<std::string> args, const std::filesystem::path& runtime_dir,
              const std::optional<std::filesystem::path>& error_file = std::nullopt,
              std::vector<std::string> env = {});
  ~HostProcess();
  HostProcess(const HostProcess&) = delete;
  HostProcess& operator=(const HostProcess&) = delete;

  // The first line of its output; nothing when none comes within a minute
  // (a sanitizer build starts slowly).
  std::optional<std::string> read_line();

  void close_stdin();
  void signal(int number);

  // Waits for the end; its exit code, or -1 when it did not exit normally.
  int exit_status();

 private:
  pid_t pid_ = -1;
  int stdin_ = -1;
  int stdout_ = -1;
  bool exited_ = false;
};

// The whole content of a file; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);

// Starts a host on the data folder whose four store bases are `stores`,
// with `env` (see HostProcess), hands `body` a bridge client that has
// authenticated, then closes the host's input and expects a clean exit.
void with_host_bridge(const std::filesystem::path& data_dir,
                      const std::filesystem::path& runtime_dir, const std::string& stores,
                      std::vector<std::string> env,
                      const std::function<void(engine::testing::BridgeClient&)>& body);

// The result of a bridge call, null when it failed (the failure is
// reported).
nlohmann::json result_of(engine::testing::BridgeClient& client, std::string_view method,
                         const nlohmann::json& params = nullptr);

// An App Store project "1" of the user's app "Sleep" in us (main) and de,
// tracking "sleep" (keyword "1") and "white noise"; Claude Code is the
// chosen agent when `with_ai`.
void seed_sleep_project(const storage::SharedConnection& db, bool with_ai);

// Writes into the data folder's database an App Store project of the user's
// app `name` (store id `app_id`) with its main market in `markets`,
// tracking `phrases` with a term in every market; the keywords' ids in the
// order of `phrases` (none when a write failed, which is reported).
std::vector<std::int64_t> seed_tracked_project(const std::filesystem::path& data_dir,
                                               std::string_view name, std::string_view app_id,
                                               std::string_view main_market,
                                               const std::vector<std::string>& markets,
                                               const std::vector<std::string>& phrases);

}  // namespace engine_host::testing
