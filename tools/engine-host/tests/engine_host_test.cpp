#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "libs/engine/tests/bridge_client.h"
#include "storage/db.h"
#include "storage/repos/settings.h"
#include "tests/fakes/temp_dir.h"

extern char** environ;

namespace engine_host {
namespace {

using nlohmann::json;

// The engine host as a test runs it: its standard input and output are
// pipes, its sockets go to a runtime folder of the test.
class HostProcess {
 public:
  HostProcess(std::vector<std::string> args, const std::filesystem::path& runtime_dir) {
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    args.insert(args.begin(), VANTORIUM_ENGINE_HOST);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_texts = {"XDG_RUNTIME_DIR=" + runtime_dir.string()};
    for (char** entry = environ; *entry; ++entry) {
      if (!std::string_view(*entry).starts_with("XDG_RUNTIME_DIR=")) env_texts.push_back(*entry);
    }
    std::vector<char*> envp;
    for (std::string& text : env_texts) envp.push_back(text.data());
    envp.push_back(nullptr);
    if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    stdin_ = in[1];
    stdout_ = out[0];
  }

  ~HostProcess() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      exit_status();
    }
    close_stdin();
    if (stdout_ >= 0) ::close(stdout_);
  }

  // The first line of its output; nothing when none comes within a minute
  // (a sanitizer build starts slowly).
  std::optional<std::string> read_line() {
    std::string line;
    pollfd ready{stdout_, POLLIN, 0};
    while (::poll(&ready, 1, 60'000) == 1) {
      char c;
      if (::read(stdout_, &c, 1) != 1) return std::nullopt;
      if (c == '\n') return line;
      line.push_back(c);
    }
    return std::nullopt;
  }

  void close_stdin() {
    if (stdin_ >= 0) ::close(stdin_);
    stdin_ = -1;
  }

  void signal(int number) { ::kill(pid_, number); }

  // Waits for the end; its exit code, or -1 when it did not exit normally.
  int exit_status() {
    int status = 0;
    if (::waitpid(pid_, &status, 0) != pid_) return -1;
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1;
  int stdout_ = -1;
  bool exited_ = false;
};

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

std::string read_file(const std::string& path) {
  std::string text;
  char buffer[256];
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, got);
  ::close(fd);
  return text;
}

TEST_F(EngineHost, AClientDrivesTheEngineThroughTheBridgeUntilStandardInputCloses) {
  HostProcess host(args(), runtime_.path());
  const json endpoint = start(host);
  EXPECT_EQ(endpoint["tokenFile"], (data_.path() / "mcp.token").string());
  const std::string socket = endpoint["socket"];
  {
    engine::testing::BridgeClient client(socket);
    ASSERT_TRUE(client.connected());
    ASSERT_EQ(client.call("auth", {{"token", read_file(endpoint["tokenFile"])}})["result"]["ok"],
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
