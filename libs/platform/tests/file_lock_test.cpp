/*
 * Checks that a lock file has one holder at a time: a second try_lock fails as held elsewhere
 * until the first lock is destroyed, and a missing parent folder is a different failure.
 */
#include "platform/file_lock.h"

#include <gtest/gtest.h>

#include <optional>

#include "libs/platform/tests/platform_fixture.h"
#include "tests/fakes/temp_dir.h"

namespace platform {
namespace {

TEST(FileLock, OneHolderAtATimeUntilItLetsGo) {
  fakes::TempDir temp;
  const auto file = temp.path() / "engine.lock";
  // Kept in an optional so that reset() can release the lock in the middle of the test.
  std::optional<FileLock> first(FileLock::try_lock(file).value());
  EXPECT_EQ(testing::mode_of(file), 0600u);

  auto second = FileLock::try_lock(file);
  ASSERT_FALSE(second);
  EXPECT_TRUE(held_elsewhere(second.error())) << second.error().message();

  first.reset();
  EXPECT_TRUE(FileLock::try_lock(file));
}

TEST(FileLock, AFolderThatIsNotThereIsAnotherFailure) {
  fakes::TempDir temp;
  auto lock = FileLock::try_lock(temp.path() / "missing" / "engine.lock");
  ASSERT_FALSE(lock);
  EXPECT_FALSE(held_elsewhere(lock.error()));
}

}  // namespace
}  // namespace platform
