/*
 * Starts a whole runtime in temporary folders, with a manual clock, in-memory secrets and a direct
 * proxy. The tests check how it stops and which permissions it gives its data folder and database.
 * XDG_RUNTIME_DIR is pointed at a fresh temporary folder before each start.
 */
#include "engine/runtime/runtime.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/memory_secret_storage.h"
#include "tests/fakes/scoped_env.h"
#include "tests/fakes/temp_dir.h"

namespace engine {
namespace {

RuntimeOptions options_for(const std::filesystem::path& dir) {
  RuntimeOptions options;
  options.config.data_dir = dir / "data";
  options.config.home_dir = dir / "home";
  options.http = store_http::PacedHttpConfig().with_proxy(netkit::ProxyMode::direct());
  options.clock = std::make_shared<quor_core::ManualClock>(1'700'000'000'000);
  options.secrets = std::make_shared<platform::MemorySecretStorage>();
  return options;
}

// Keeps the permission and special bits of the mode. A path that stat cannot read gives 0, which
// fails any expected mode.
unsigned permission_bits(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

TEST(RuntimeTest, RequestStopAsksEveryPartToStopAndALaterStopStillEnds) {
  fakes::TempDir dir;
  fakes::TempDir runtime_dir;
  fakes::ScopedEnv env;
  env.set("XDG_RUNTIME_DIR", runtime_dir.path().string());
  auto started = Runtime::start(options_for(dir.path()));
  ASSERT_TRUE(started) << started.error().message();
  Runtime& runtime = **started;
  ASSERT_TRUE(runtime.bridge()) << runtime.bridge().error().message;
  const std::filesystem::path socket = (*runtime.bridge())->socket_path();
  ASSERT_TRUE(std::filesystem::exists(socket));

  runtime.request_stop();
  EXPECT_FALSE(std::filesystem::exists(socket));
  EXPECT_TRUE(runtime.engine()->shutdown().stop_requested());
  runtime.request_stop();  // a second request changes nothing
  runtime.stop();          // and the wait for what is left still ends
  EXPECT_FALSE(runtime.bridge() && *runtime.bridge());
}

TEST(RuntimeTest, TheDataFolderAndDatabaseAreTheUsersAloneAndALooseFolderIsTightened) {
  fakes::TempDir dir;
  fakes::TempDir runtime_dir;
  fakes::ScopedEnv env;
  env.set("XDG_RUNTIME_DIR", runtime_dir.path().string());
  // A umask of 0 masks nothing, so the 0700 and 0600 seen come from the runtime itself.
  const mode_t old_mask = ::umask(0);
  for (const bool existing : {false, true}) {
    const auto data = dir.path() / "data";
    if (existing) {
      // On the second pass the folder left by the first start is opened to everyone, so the start
      // must tighten it again.
      ASSERT_EQ(::chmod(data.c_str(), 0777), 0);
    }
    auto started = Runtime::start(options_for(dir.path()));
    ASSERT_TRUE(started) << started.error().message();
    EXPECT_EQ(permission_bits(data), 0700u) << existing;
    EXPECT_EQ(permission_bits(data / "vantorium.db"), 0600u) << existing;
    (*started)->request_stop();
    (*started)->stop();
  }
  ::umask(old_mask);
}

}  // namespace
}  // namespace engine
