/*
 * Checks PendingFile in a temporary folder. Kept files take their name or the next numbered one
 * without touching earlier files, are readable only by the user, and leave no hidden file behind.
 * A file that is not kept disappears with its object, and numbered_name puts the number before the
 * last extension.
 */
#include "export-files/pending_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "libs/export-files/tests/read_back.h"
#include "platform/write_all.h"
#include "tests/fakes/temp_dir.h"

namespace export_files {
namespace {

namespace fs = std::filesystem;

// A pending file in `folder` holding `content`, kept as `name`.
fs::path keep(const fs::path& folder, std::string_view name, std::string_view content) {
  // Uses EXPECT rather than ASSERT, since a helper that returns a value cannot use ASSERT. On
  // failure it returns an empty path, so the caller's comparisons fail.
  auto file = PendingFile::create(folder);
  EXPECT_TRUE(file) << file.error().message();
  EXPECT_TRUE(platform::write_all(file->fd(), content));
  auto kept = file->keep_as(name);
  EXPECT_TRUE(kept) << kept.error().message();
  return kept.value_or(fs::path());
}

TEST(PendingFile, KeptFilesTakeTheirNameOrANumberedOneAndReplaceNothing) {
  fakes::TempDir dir;
  const fs::path first = keep(dir.path(), "app-2025-03-01-board.csv", "one");
  const fs::path second = keep(dir.path(), "app-2025-03-01-board.csv", "two");
  const fs::path third = keep(dir.path(), "app-2025-03-01-board.csv", "three");
  EXPECT_EQ(first, dir.path() / "app-2025-03-01-board.csv");
  EXPECT_EQ(second, dir.path() / "app-2025-03-01-board (2).csv");
  EXPECT_EQ(third, dir.path() / "app-2025-03-01-board (3).csv");
  // Each file keeps its own content, so no keep replaced an earlier file.
  EXPECT_EQ(testing::read_file(first), "one");
  EXPECT_EQ(testing::read_file(second), "two");
  EXPECT_EQ(testing::read_file(third), "three");

  struct stat status {};
  ASSERT_EQ(::stat(first.c_str(), &status), 0);
  // Only the permission bits are compared, since st_mode also holds the file type.
  EXPECT_EQ(status.st_mode & 0777, 0600u) << "only the user reads an export";
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3)
      << "no temporary file is left beside them";
}

TEST(PendingFile, AFileNotKeptIsRemoved) {
  fakes::TempDir dir;
  {
    auto file = PendingFile::create(dir.path());
    ASSERT_TRUE(file);
    EXPECT_TRUE(fs::exists(file->path()));
    EXPECT_EQ(file->path().parent_path(), dir.path());
  }
  EXPECT_TRUE(fs::is_empty(dir.path()));
  EXPECT_FALSE(PendingFile::create(dir.path() / "missing")) << "no folder, no file";
}

TEST(PendingFile, NumberedNamesGoBeforeTheExtension) {
  EXPECT_EQ(numbered_name("a-board.xlsx", 2), "a-board (2).xlsx");
  EXPECT_EQ(numbered_name("a.b-history.json", 12), "a.b-history (12).json");
  EXPECT_EQ(numbered_name("plain", 3), "plain (3)");
  // A name whose only dot is its first character counts as having no extension.
  EXPECT_EQ(numbered_name(".hidden", 2), ".hidden (2)");
}

}  // namespace
}  // namespace export_files
