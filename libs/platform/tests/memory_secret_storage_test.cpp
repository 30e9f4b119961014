/*
 * Checks the in-memory secret store: a later set under the same reference replaces the value,
 * references stay independent, and removing a missing reference still succeeds.
 */
#include "platform/memory_secret_storage.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(MemorySecretStorage, KeepsReplacesAndRemovesSecretsByReference) {
  MemorySecretStorage store;
  EXPECT_EQ(store.get("slack.1"), std::nullopt);
  ASSERT_TRUE(store.set("slack.1", "first"));
  ASSERT_TRUE(store.set("slack.1", "second"));
  ASSERT_TRUE(store.set("console.2", "other"));
  EXPECT_EQ(store.get("slack.1"), "second");
  ASSERT_TRUE(store.remove("slack.1"));
  EXPECT_TRUE(store.remove("slack.1"));  // already gone: no error
  EXPECT_EQ(store.get("slack.1"), std::nullopt);
  EXPECT_EQ(store.get("console.2"), "other");
}

}  // namespace
}  // namespace platform
