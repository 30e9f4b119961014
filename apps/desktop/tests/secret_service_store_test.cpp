/*
 * Points the session bus at a path where nothing listens and calls set, get and remove on the
 * Secret Service store. Each call fails, and each failure maps to a SecretStoreError whose message
 * starts with "keychain error: " and never contains the stored secret.
 */
#include "platform/secret_service_store.h"

#include <gtest/gtest.h>

#include "engine/secret_store.h"
#include "tests/fakes/scoped_env.h"

namespace vantorium_desktop_lib {
namespace {

TEST(SecretServiceStore, AKeyringThatCannotBeReachedIsASecretStoreErrorWithoutTheSecret) {
  fakes::ScopedEnv env;
  env.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
  platform::SecretServiceStore store;
  const auto failures = {store.set("acct_1", "s3cret-value").error(), store.get("acct_1").error(),
                         store.remove("acct_1").error()};
  for (const platform::SecretStoreError& failure : failures) {
    const engine::ApiError error = engine::secret_store_error(failure);
    EXPECT_EQ(error.code, engine::ErrorCode::SecretStoreError);
    EXPECT_TRUE(error.message.starts_with("keychain error: ")) << error.message;
    EXPECT_EQ(error.message.find("s3cret"), std::string::npos);
  }
}

}  // namespace
}  // namespace vantorium_desktop_lib
