#pragma once

// A GNOME keyring of the test's own for code that keeps secrets through the
// Secret Service: started on a private session bus, unlocked with a known
// password, with home and XDG folders in a temporary folder, so the user's
// own keyring is never touched. Processes the test starts afterwards find it
// through DBUS_SESSION_BUS_ADDRESS.
#include <gio/gio.h>
#include <signal.h>

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "platform/process_run.h"
#include "tests/fakes/scoped_env.h"
#include "tests/fakes/temp_dir.h"

extern char** environ;

namespace platform::testing_keyring {

// Runs one of the keyring's programs with the test's environment; what it
// wrote on stdout, or why it could not run.
inline std::expected<std::string, std::string> run_keyring_tool(const std::string& program,
                                                                std::vector<std::string> args,
                                                                std::optional<std::string> input) {
  ProcessSpec spec{.program = "/usr/bin/" + program, .args = std::move(args)};
  for (char** entry = environ; *entry; ++entry) {
    const std::string_view text(*entry);
    const std::size_t equals = text.find('=');
    spec.env.emplace_back(text.substr(0, equals), text.substr(equals + 1));
  }
  spec.stdin_text = std::move(input);
  spec.keep_group_after_exit = true;  // the daemons it starts stay for the test
  const auto run = run_process(spec, std::chrono::seconds(20), {});
  if (!run) return std::unexpected(program + " cannot be run (is it installed?)");
  if (run->code != 0) return std::unexpected(program + " failed: " + run->stderr_bytes);
  return run->stdout_bytes;
}

class PrivateKeyring {
 public:
  // Who talks to the keyring: this process (which keeps its first session
  // bus connection for good, so only one such keyring per test program
  // run), or only the programs it starts.
  enum class User { ThisProcess, ChildrenOnly };

  std::expected<void, std::string> start(User user = User::ThisProcess) {
    const std::filesystem::path home = dir_.path();
    std::filesystem::create_directories(home / "runtime");
    std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
    env_.set("HOME", home.string())
        .set("XDG_DATA_HOME", (home / "data").string())
        .set("XDG_CONFIG_HOME", (home / "config").string())
        .set("XDG_CACHE_HOME", (home / "cache").string())
        .set("XDG_RUNTIME_DIR", (home / "runtime").string());
    const auto bus = run_keyring_tool(
        "dbus-daemon", {"--session", "--fork", "--print-address=1", "--print-pid=1"}, {});
    if (!bus) return std::unexpected("no private D-Bus session: " + bus.error());
    const std::size_t line = bus->find('\n');
    env_.set("DBUS_SESSION_BUS_ADDRESS", bus->substr(0, line));
    bus_pid_ = std::stoi(bus->substr(line + 1));
    if (user == User::ThisProcess) {
      // Closing the private bus at the end must not end the test program.
      GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
      if (!connection) return std::unexpected("the private D-Bus session cannot be reached");
      g_dbus_connection_set_exit_on_close(connection, FALSE);
      g_object_unref(connection);
    }
    const auto keyring = run_keyring_tool("gnome-keyring-daemon",
                                          {"--unlock", "--components=secrets"}, "test-password");
    if (!keyring) return std::unexpected("no keyring daemon: " + keyring.error());
    return {};
  }

  ~PrivateKeyring() {
    // The keyring daemon leaves with its bus.
    if (bus_pid_ > 0) kill(bus_pid_, SIGTERM);
  }

 private:
  fakes::TempDir dir_;
  fakes::ScopedEnv env_;
  pid_t bus_pid_ = 0;
};

}  // namespace platform::testing_keyring
