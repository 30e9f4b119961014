/*
 * Checks write_private_file: it replaces a file's whole content with mode 0600, puts a plain file
 * in place of a symlink without touching the link's target, and reports a missing folder with the
 * system's message.
 */
#include "platform/private_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "libs/platform/tests/platform_fixture.h"
#include "tests/fakes/temp_dir.h"

namespace platform {
namespace {

using testing::mode_of;

// Reads the whole file as bytes; a file that cannot be opened reads as empty.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(PrivateFile, ReplacesTheFileWithOneOnlyItsOwnerMayRead) {
  fakes::TempDir temp;
  const auto file = temp.path() / "mcp.token";
  // The old file is longer and readable by others, so leftover bytes or a kept 0644 would show.
  std::ofstream(file) << "an older and longer text";
  ::chmod(file.c_str(), 0644);

  ASSERT_TRUE(write_private_file(file, "abc"));
  EXPECT_EQ(read_file(file), "abc");
  EXPECT_EQ(mode_of(file), 0600u);
  // Nothing is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.path()), {}), 1);
}

TEST(PrivateFile, ALinkInItsPlaceIsReplacedNotFollowed) {
  fakes::TempDir temp;
  const auto target = temp.path() / "elsewhere";
  std::ofstream(target) << "keep";
  const auto file = temp.path() / "mcp.token";
  std::filesystem::create_symlink(target, file);

  ASSERT_TRUE(write_private_file(file, "new"));
  EXPECT_FALSE(std::filesystem::is_symlink(file));
  EXPECT_EQ(read_file(file), "new");
  EXPECT_EQ(read_file(target), "keep");
}

TEST(PrivateFile, AMissingFolderIsTheSystemsError) {
  fakes::TempDir temp;
  auto written = write_private_file(temp.path() / "absent" / "mcp.token", "x");
  ASSERT_FALSE(written);
  // The text is the system's description followed by the errno value, here ENOENT.
  EXPECT_EQ(written.error().message(), "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace platform
