/*
 * Starts a runtime in temporary data and home folders. It then checks that request_stop removes
 * the bridge socket and asks the engine to stop, that a repeated request and a later stop() both
 * return, and that the bridge is gone afterwards.
 */
#include "engine/runtime/runtime.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/memory_secret_store.h"
#include "tests/fakes/scoped_env.h"
#include "tests/fakes/temp_dir.h"

namespace engine {
namespace {

TEST(RuntimeTest, RequestStopAsksEveryPartToStopAndALaterStopStillEnds) {
  fakes::TempDir dir;
  fakes::TempDir runtime_dir;
  fakes::ScopedEnv env;
  env.set("XDG_RUNTIME_DIR", runtime_dir.path().string());
  RuntimeOptions options;
  options.config.data_dir = dir.path() / "data";
  options.config.home_dir = dir.path() / "home";
  options.http = store_http::PacedHttpConfig().with_proxy(netkit::ProxyMode::direct());
  // A fixed manual clock keeps the run off wall time.
  options.clock = std::make_shared<quor_core::ManualClock>(1'700'000'000'000);
  options.secrets = std::make_shared<platform::MemorySecretStore>();
  auto started = Runtime::start(std::move(options));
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

}  // namespace
}  // namespace engine
