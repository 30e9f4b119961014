/*
 * Checks make_private_folder: it creates missing folders as 0700 whatever the umask, accepts an
 * existing one, tightens a folder others could use to 0700 without losing its content, and refuses
 * a regular file with ENOTDIR.
 */
#include "platform/private_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <fstream>

#include "libs/platform/tests/platform_fixture.h"
#include "tests/fakes/temp_dir.h"

namespace platform {
namespace {

using testing::mode_of;

// The process's umask for the life of the object.
class ScopedUmask {
 public:
  // umask returns the previous mask; the destructor restores it for later tests.
  explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(old_); }

 private:
  mode_t old_;
};

TEST(PrivateFolder, ANewFolderIsTheOwnersAloneEvenUnderAnOpenUmask) {
  fakes::TempDir temp;
  // With a zero mask nothing is stripped from a creation mode, so the 0700 must come from the
  // function itself.
  const ScopedUmask open(0);
  const auto folder = temp.path() / "share" / "com.vantorium.desktop";

  ASSERT_TRUE(make_private_folder(folder));
  EXPECT_EQ(mode_of(folder), 0700u);
  ASSERT_TRUE(make_private_folder(folder));  // an existing one is fine
  EXPECT_EQ(mode_of(folder), 0700u);
}

TEST(PrivateFolder, AnExistingFolderOthersCouldReadOrWriteIsTightened) {
  fakes::TempDir temp;
  // Each mode grants group or others at least one bit; 0701 grants only others' search.
  for (mode_t loose : {0755, 0777, 0701, 0770}) {
    const auto folder = temp.path() / ("data" + std::to_string(loose));
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(folder.c_str(), loose), 0);
    std::ofstream(folder / "vantorium.db") << "kept";

    ASSERT_TRUE(make_private_folder(folder)) << loose;
    EXPECT_EQ(mode_of(folder), 0700u) << loose;
    EXPECT_TRUE(std::filesystem::exists(folder / "vantorium.db"));
  }
}

TEST(PrivateFolder, AFileInThePlaceOfTheFolderIsRefused) {
  fakes::TempDir temp;
  const auto file = temp.path() / "data";
  std::ofstream(file) << "not a folder";

  EXPECT_EQ(make_private_folder(file), std::unexpected(OsError{ENOTDIR}));
}

}  // namespace
}  // namespace platform
