/*
 * Runs SecretServiceStorage against a private keyring daemon: reading a missing reference gives no
 * value, set replaces, remove is idempotent, and once every collection is locked each call fails
 * instead of treating the secret as absent.
 */
#include "platform/secret_service_storage.h"

#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <string>

#include "libs/platform/tests/private_keyring.h"

namespace platform {
namespace {

using testing_keyring::PrivateKeyring;

// What the storage holds under the reference; a failure fails the test.
std::optional<std::string> stored(SecretServiceStorage& store, std::string_view ref) {
  // An error is reported, then "<failed>" is returned so that the caller's comparison fails too.
  auto secret = store.get(ref);
  EXPECT_TRUE(secret) << secret.error().message();
  return secret.value_or("<failed>");
}

// Locks every collection through libsecret directly, not through the storage under test; the lock
// call returns how many objects it locked, so zero means nothing was locked.
void lock_every_collection() {
  SecretService* service =
      secret_service_get_sync(SECRET_SERVICE_LOAD_COLLECTIONS, nullptr, nullptr);
  ASSERT_NE(service, nullptr);
  GList* collections = secret_service_get_collections(service);
  EXPECT_GT(secret_service_lock_sync(service, collections, nullptr, nullptr, nullptr), 0);
  // Frees the list together with the reference held on each collection.
  g_list_free_full(collections, g_object_unref);
  g_object_unref(service);
}

TEST(SecretServiceStorage, KeepsSecretsInARealKeyringAndReportsItLocked) {
  PrivateKeyring keyring;
  // Starts a private dbus-daemon and keyring daemon, with this process as one of the keyring's
  // users.
  const auto started = keyring.start();
  ASSERT_TRUE(started) << "the keyring test needs gnome-keyring and dbus-daemon "
                          "(scripts/install-deps.sh installs them): "
                       << started.error();
  SecretServiceStorage store;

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
  // The refusal must not echo the secret value into its message.
  EXPECT_EQ(written.error().message().find("s3cret"), std::string::npos);
  const auto removed = store.remove("popularity2");
  ASSERT_FALSE(removed);
  EXPECT_EQ(removed.error().message(), "Cannot delete a locked item");
}

}  // namespace
}  // namespace platform
