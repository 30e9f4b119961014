/*
 * Runs the Secret Service storage with the session bus pointed at a path where nothing listens, so
 * no keyring answers. Every call fails with an error that maps to SecretStorageError, whose
 * message names the keychain and never carries the secret. An engine bootstrapped with this
 * storage still starts. A popularity source connected in an earlier run is then reported as not
 * connected, with a reason that says the keyring could not be reached.
 */
#include "platform/secret_service_storage.h"

#include <gtest/gtest.h>

#include "engine/base/secret_storage.h"
#include "engine/core/default_host.h"
#include "engine/views/popularity_status.h"
#include "shell/bootstrap.h"
#include "storage/db.h"
#include "storage/repos/popularity.h"
#include "tests/fakes/scoped_env.h"
#include "tests/fakes/temp_dir.h"

namespace vantorium_desktop_lib {
namespace {

// A session bus that is not there: no keyring answers.
constexpr char kNoSessionBus[] = "unix:path=/nonexistent/bus";

TEST(SecretServiceStorage, AKeyringThatCannotBeReachedIsASecretStorageErrorWithoutTheSecret) {
  fakes::ScopedEnv env;
  env.set("DBUS_SESSION_BUS_ADDRESS", kNoSessionBus);
  platform::SecretServiceStorage store;
  // set, get and remove are each expected to fail here, so their errors are collected at once.
  const auto failures = {store.set("acct_1", "s3cret-value").error(), store.get("acct_1").error(),
                         store.remove("acct_1").error()};
  for (const platform::SecretStorageError& failure : failures) {
    const engine::ApiError error = engine::secret_storage_error(failure);
    EXPECT_EQ(error.code, engine::ErrorCode::SecretStorageError);
    EXPECT_TRUE(error.message.starts_with("keychain error: ")) << error.message;
    // The secret must not leak into any message, not even from set, which was handed it.
    EXPECT_EQ(error.message.find("s3cret"), std::string::npos);
  }
}

TEST(SecretServiceStorage, AnEngineStartsWithoutTheKeyringAndTheConnectedSourceSaysWhy) {
  fakes::ScopedEnv env;
  env.set("DBUS_SESSION_BUS_ADDRESS", kNoSessionBus);
  fakes::TempDir dir;
  const auto data_dir = dir.path() / "data";
  std::filesystem::create_directories(data_dir);
  {  // connected in an earlier run
    auto db = storage::open_database(storage::database_file(data_dir));
    ASSERT_TRUE(db) << db.error().message();
    auto lock = db->lock();
    // A saved Google Ads Planner account makes the engine look for its secret in the keyring at
    // start. The block ends the lock and the database handle before the engine opens the same
    // file.
    ASSERT_TRUE(storage::repos::upsert_popularity_account(
        **lock, quor_core::PopularitySource::GoogleAdsPlanner,
        {"Google Ads", "popularity000000000000000000000001"}, quor_core::TimePoint{}));
  }

  // Bootstrap must succeed even though the keyring cannot be reached.
  auto runtime = bootstrap_engine(data_dir, netkit::ProxyMode::direct(),
                                  std::make_shared<engine::DefaultHost>(),
                                  std::make_shared<platform::SecretServiceStorage>());
  ASSERT_TRUE(runtime) << runtime.error().message();
  const auto statuses = engine::views::popularity_status(*(*runtime)->engine());
  ASSERT_TRUE(statuses) << statuses.error().message;
  // at(1) is the entry this test reads as the Google source; at throws if fewer than two entries
  // come back.
  const engine::views::PopularitySourceStatus& google = statuses->at(1);
  EXPECT_FALSE(google.connected);
  ASSERT_TRUE(google.error.has_value());
  // The reason is in words, with the keyring's own cause following in parentheses.
  EXPECT_TRUE(google.error->starts_with(
      "Could not read the saved credentials: the system keyring could not be reached ("))
      << *google.error;
}

}  // namespace
}  // namespace vantorium_desktop_lib
