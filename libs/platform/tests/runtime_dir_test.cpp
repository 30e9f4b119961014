/*
 * Checks runtime_dir_from: an absolute XDG_RUNTIME_DIR is returned as given, while an absent,
 * empty or relative one falls back to a folder named after the effective uid under the given root,
 * made 0700 and reused on the next call; a fallback folder others can reach, or a symlink in its
 * place, gives EACCES.
 */
#include "platform/runtime_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "libs/platform/tests/platform_fixture.h"
#include "tests/fakes/temp_dir.h"

namespace platform {
namespace {

using testing::mode_of;

// The expected name of the fallback folder, one per effective user id.
std::string own_folder_name() {
  return "vantorium-" + std::to_string(::geteuid());
}

TEST(RuntimeDir, AnAbsoluteXdgRuntimeDirIsUsedAsItIs) {
  fakes::TempDir temp;
  EXPECT_EQ(runtime_dir_from("/run/user/1000", temp.path()), "/run/user/1000");
  EXPECT_FALSE(std::filesystem::exists(temp.path() / own_folder_name()));
}

TEST(RuntimeDir, WithoutAUsableXdgRuntimeDirAPrivateFolderIsMadeUnderTheTemporaryRoot) {
  for (auto xdg : {std::optional<std::string_view>(), std::optional<std::string_view>(""),
                   std::optional<std::string_view>("run/user/1000")}) {
    fakes::TempDir temp;
    auto dir = runtime_dir_from(xdg, temp.path());
    ASSERT_TRUE(dir.has_value()) << dir.error().message();
    EXPECT_EQ(*dir, temp.path() / own_folder_name());
    EXPECT_EQ(mode_of(*dir), 0700u);
    // A second call finds the folder made by the first.
    EXPECT_EQ(runtime_dir_from(xdg, temp.path()), *dir);
  }
}

TEST(RuntimeDir, AFolderOthersCanReachOrALinkIsRefused) {
  fakes::TempDir temp;
  const auto dir = temp.path() / own_folder_name();
  ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
  // The mode is loosened by chmod after creation because chmod, unlike mkdir, is not narrowed by
  // the umask.
  ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
  EXPECT_EQ(runtime_dir_fallback(temp.path()), std::unexpected(OsError{EACCES}));

  std::filesystem::remove(dir);
  std::filesystem::create_directory(temp.path() / "elsewhere");
  ::chmod((temp.path() / "elsewhere").c_str(), 0700);
  // The link points at an owner-only folder, so the refusal comes from the link itself.
  std::filesystem::create_directory_symlink(temp.path() / "elsewhere", dir);
  EXPECT_EQ(runtime_dir_fallback(temp.path()), std::unexpected(OsError{EACCES}));
}

}  // namespace
}  // namespace platform
