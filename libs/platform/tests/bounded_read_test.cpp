#include "platform/bounded_read.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <variant>

#include "tests/fakes/temp_dir.h"

namespace platform {
namespace {

TEST(BoundedRead, ReadsUpToTheBoundAndRefusesMoreOrWhatIsNoFile) {
  fakes::TempDir temp;
  const auto file = temp.path() / "list.csv";
  std::ofstream(file) << "abcd";
  EXPECT_EQ(read_file_bounded(file, 4).value(), "abcd");
  EXPECT_EQ(read_file_bounded(file, 3).error(), BoundedReadError(TooLarge{4}));

  EXPECT_EQ(std::get<OsError>(read_file_bounded(temp.path(), 10).error()).code, EISDIR);
  // A pipe without a writer would block a plain read; it is refused at once.
  const auto pipe = temp.path() / "pipe.csv";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(std::get<OsError>(read_file_bounded(pipe, 10).error()).code, EINVAL);
  EXPECT_EQ(std::get<OsError>(read_file_bounded(temp.path() / "gone", 10).error()).code, ENOENT);
}

}  // namespace
}  // namespace platform
