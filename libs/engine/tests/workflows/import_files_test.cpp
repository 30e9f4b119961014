#include "engine/workflows/import_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/fakes/temp_dir.h"

namespace engine::workflows {
namespace {

namespace fs = std::filesystem;

// A home folder with Downloads and Documents (no Desktop), a folder
// "Downloads" outside it, and a file beside the home folder.
class AgentFiles : public ::testing::Test {
 protected:
  AgentFiles() {
    fs::create_directories(home() / "Downloads");
    fs::create_directories(home() / "Documents");
    fs::create_directories(dir_.path() / "elsewhere" / "Downloads");
  }

  fs::path home() const { return dir_.path() / "home"; }

  fs::path file(const fs::path& path, std::uintmax_t size = 4) const {
    std::ofstream(path) << "term";
    fs::resize_file(path, size);
    return path;
  }

  std::string refused(const fs::path& path) const {
    auto checked = check_agent_file_path(home(), path.string());
    if (checked) return "passed";
    EXPECT_EQ(checked.error().code, ErrorCode::PathNotAllowed) << checked.error().message;
    return checked.error().message;
  }

  fakes::TempDir dir_;
};

constexpr char kOutside[] =
    "for safety, agents can only use files in your Downloads / Desktop / Documents folders; move "
    "the file there (or import it from the app)";
constexpr char kExtensions[] = "only .csv, .tsv, .txt files can be used";

TEST_F(AgentFiles, OnlyKeywordListsInsideTheThreeFoldersPass) {
  const fs::path listed = file(home() / "Documents" / "list.csv");
  const auto checked = check_agent_file_path(
      home(), (home() / "Downloads" / ".." / "Documents" / "list.csv").string());
  ASSERT_TRUE(checked) << checked.error().message;
  EXPECT_EQ(*checked, fs::canonical(listed));

  EXPECT_EQ(refused(file(home() / "Downloads" / "REPORT.CSV")), "passed");
  EXPECT_EQ(refused(file(home() / "Downloads" / "words.tsv")), "passed");
  EXPECT_EQ(refused(file(home() / "in-home.csv")), kOutside);
  EXPECT_EQ(refused(file(dir_.path() / "elsewhere" / "Downloads" / "x.csv")), kOutside);
  // A link inside that leads outside counts where it leads.
  fs::create_symlink(file(dir_.path() / "secret.csv"), home() / "Downloads" / "link.csv");
  EXPECT_EQ(refused(home() / "Downloads" / "link.csv"), kOutside);
  fs::create_directory_symlink(dir_.path() / "elsewhere", home() / "Documents" / "away");
  EXPECT_EQ(refused(home() / "Documents" / "away" / "Downloads" / "x.csv"), kOutside);

  // Key files stay out of reach even inside.
  for (const char* name : {"AuthKey.p8", "key.pem", "service.json", "notes.md", ".csv"}) {
    EXPECT_EQ(refused(file(home() / "Downloads" / name)), kExtensions) << name;
  }
  fs::create_directory(home() / "Downloads" / "report.csv");
  const std::string folder = (home() / "Downloads" / "report.csv").string();
  EXPECT_EQ(refused(folder), folder + " is not a file");
}

TEST_F(AgentFiles, PathsThatCannotBeCheckedAreRefusedWithWhy) {
  EXPECT_EQ(check_agent_file_path(std::nullopt, "/tmp/x.csv").error().message,
            "file access is unavailable (home folder unknown)");
  EXPECT_EQ(refused("Downloads/list.csv"), "pass an absolute file path");
  EXPECT_EQ(refused(std::string("/tmp/a\0b.csv", 12)), "pass an absolute file path");
  const std::string missing = (home() / "Downloads" / "gone.csv").string();
  EXPECT_EQ(refused(missing),
            "cannot access " + missing + ": No such file or directory (os error 2)");
}

// Names the system cannot take whole, or that would not survive as text,
// are refused before anything is read.
TEST_F(AgentFiles, OverLongAndNonUtf8NamesAreRefusedWithWhy) {
  const std::string long_name = std::string(300, 'k') + ".csv";
  const std::string long_file = (home() / "Downloads" / long_name).string();
  EXPECT_EQ(refused(long_file),
            "cannot access " + long_file + ": File name too long (os error 36)");
  std::string deep = (home() / "Downloads").string();
  while (deep.size() <= 4096) deep += "/" + std::string(200, 'd');
  deep += "/list.csv";
  EXPECT_TRUE(refused(deep).starts_with("cannot access " + deep + ": "));

  // A link with a plain name to a file whose name is not UTF-8.
  const fs::path odd = file(home() / "Downloads" / "caf\xe9.csv");
  fs::create_symlink(odd, home() / "Downloads" / "cafe.csv");
  const std::string link = (home() / "Downloads" / "cafe.csv").string();
  EXPECT_EQ(refused(link),
            "cannot use " + link + ": the file's name is not UTF-8 text; rename the file");
}

TEST_F(AgentFiles, TheSizeCapAllowsExactly20MiB) {
  const fs::path at_cap = file(home() / "Downloads" / "big.csv", kMaxImportFileBytes);
  EXPECT_EQ(refused(at_cap), "passed");
  file(at_cap, kMaxImportFileBytes + 1);
  EXPECT_EQ(check_agent_file_path(home(), at_cap.string()).error().message,
            at_cap.string() + " is too large (20971521 bytes, max 20971520)");
  const auto unreadable = [](std::string_view failure) {
    return ApiError(ErrorCode::Internal, std::string(failure));
  };
  EXPECT_EQ(read_import_text(at_cap, "big.csv", unreadable).error().message,
            "big.csv is too large (20971521 bytes, max 20971520)");
  EXPECT_EQ(read_import_text(home() / "nothing.csv", "n", unreadable).error().message,
            "No such file or directory (os error 2)");
  std::ofstream(at_cap, std::ios::trunc) << "\xff\xfe";
  EXPECT_EQ(read_import_text(at_cap, "big.csv", unreadable).error().message,
            "stream did not contain valid UTF-8");
}

}  // namespace
}  // namespace engine::workflows
