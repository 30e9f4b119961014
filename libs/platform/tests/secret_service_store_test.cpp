#include "platform/secret_service_store.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <libsecret/secret.h>
#include <signal.h>

#include <string>
#include <vector>

#include "platform/process_run.h"
#include "tests/fakes/scoped_env.h"
#include "tests/fakes/temp_dir.h"

extern char** environ;

namespace platform {
namespace {

// Runs one of the keyring's programs with the test's environment; what it
// wrote on stdout, or why it could not run.
std::expected<std::string, std::string> run_keyring_tool(const std::string& program,
                                                         std::vector<std::string> args,
                                                         std::optional<std::string> input) {
  ProcessSpec spec{.program = "/usr/bin/" + program, .args = std::move(args)};
  for (char** entry = environ; *entry; ++entry) {
    const std::string_view text(*entry);
    const std::size_t equals = text.find('=');
    spec.env.emplace_back(text.substr(0, equals), text.substr(equals + 1));
  }
  spec.stdin_text = std::move(input);
  const auto run = run_process(spec, std::chrono::seconds(20), {});
  if (!run) return std::unexpected(program + " cannot be run (is it installed?)");
  if (run->code != 0) return std::unexpected(program + " failed: " + run->stderr_bytes);
  return run->stdout_bytes;
}

// A GNOME keyring of its own, unlocked with a known password, on a private
// session bus, with home and XDG folders in a temporary folder: the user's
// own keyring is never touched. Everything runs in one test because the
// process keeps its first session bus connection for good.
class PrivateKeyring {
 public:
  std::expected<void, std::string> start() {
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
    // Closing the private bus at the end must not end the test program.
    GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!connection) return std::unexpected("the private D-Bus session cannot be reached");
    g_dbus_connection_set_exit_on_close(connection, FALSE);
    g_object_unref(connection);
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

// What the store holds under the reference; a failure fails the test.
std::optional<std::string> stored(SecretServiceStore& store, std::string_view ref) {
  auto secret = store.get(ref);
  EXPECT_TRUE(secret) << secret.error().message();
  return secret.value_or("<failed>");
}

void lock_every_collection() {
  SecretService* service =
      secret_service_get_sync(SECRET_SERVICE_LOAD_COLLECTIONS, nullptr, nullptr);
  ASSERT_NE(service, nullptr);
  GList* collections = secret_service_get_collections(service);
  EXPECT_GT(secret_service_lock_sync(service, collections, nullptr, nullptr, nullptr), 0);
  g_list_free_full(collections, g_object_unref);
  g_object_unref(service);
}

TEST(SecretServiceStore, KeepsSecretsInARealKeyringAndReportsItLocked) {
  PrivateKeyring keyring;
  const auto started = keyring.start();
  ASSERT_TRUE(started) << "the keyring test needs gnome-keyring and dbus-daemon "
                          "(scripts/install-deps.sh installs them): "
                       << started.error();
  SecretServiceStore store;

  EXPECT_EQ(stored(store, "popularity1"), std::nullopt);
  ASSERT_TRUE(store.set("popularity1", "first-s3cret"));
  ASSERT_TRUE(store.set("popularity2", "other-s3cret"));
  EXPECT_EQ(stored(store, "popularity1"), "first-s3cret");
  ASSERT_TRUE(store.set("popularity1", "second-s3cret"));
  EXPECT_EQ(stored(store, "popularity1"), "second-s3cret");
  ASSERT_TRUE(store.remove("popularity1"));
  EXPECT_EQ(stored(store, "popularity1"), std::nullopt);
  EXPECT_TRUE(store.remove("popularity1"));  // already gone
  EXPECT_EQ(stored(store, "popularity2"), "other-s3cret");

  // Nobody can answer the unlock prompt here: the keyring stays locked.
  lock_every_collection();
  const auto read = store.get("popularity2");
  ASSERT_FALSE(read) << "a locked secret must not read as missing";
  EXPECT_EQ(read.error().message(), "the keyring is locked");
  const auto written = store.set("popularity3", "third-s3cret");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message().find("s3cret"), std::string::npos);
  const auto removed = store.remove("popularity2");
  ASSERT_FALSE(removed);
  EXPECT_EQ(removed.error().message(), "Cannot delete a locked item");
}

}  // namespace
}  // namespace platform
