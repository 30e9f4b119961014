#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "apps/desktop/tests/fake_app.h"
#include "apps/desktop/tests/run_now.h"
#include "shell/commands/open_external.h"
#include "shell/commands/pick_import_file.h"
#include "shell/commands/reveal_path.h"
#include "tests/fakes/temp_dir.h"

namespace vantorium_desktop_lib::commands {
namespace {

namespace fs = std::filesystem;

nlohmann::json error_of(const webview::CommandOutcome& outcome) {
  return outcome ? nlohmann::json() : outcome.error();
}

struct FileCommands : ::testing::Test {
  FileCommands() {
    state.app = &app;
    state.config.data_dir = dir.path();
  }

  // The page's call of `command`, as the window makes it: the arguments are
  // read by the command's row, then the shell's body runs.
  webview::CommandOutcome page(std::string command,
                               nlohmann::json args = nlohmann::json::object()) {
    return testing::call_page_on(state, std::move(command), std::move(args));
  }

  fakes::TempDir dir;
  desktop_tests::FakeApp app;
  DesktopState state;
};

TEST_F(FileCommands, RevealsOnlyWhatLiesInsideTheExportsFolder) {
  const fs::path data = dir.path();
  EXPECT_FALSE(exported_file(data, (data / "exports").string())) << "no exports folder yet";

  fs::create_directories(data / "exports/sub");
  fs::create_directories(data / "exports-old");
  fakes::write_file(data / "exports/report.csv", "a");
  fakes::write_file(data / "exports-old/report.csv", "a");
  fakes::write_file(data / "secret.txt", "a");
  fs::create_symlink(data / "secret.txt", data / "exports/link.txt");
  fs::create_directory_symlink(data, data / "exports/up");
  const fs::path exports = fs::canonical(data / "exports");

  const std::pair<std::string, std::string> shown[] = {
      {"exports/report.csv", "report.csv"},
      {"exports//sub/../report.csv", "report.csv"},
      {"exports", ""},
      {"exports/sub/", "sub"},
  };
  for (const auto& [given, expected] : shown) {
    const auto file = exported_file(data, (data / given).string());
    ASSERT_TRUE(file) << given;
    EXPECT_EQ(*file, expected.empty() ? exports : exports / expected) << given;
  }
  for (const char* refused :
       {"exports-old/report.csv", "secret.txt", "exports/../secret.txt", "exports/link.txt",
        "exports/up/secret.txt", "exports/missing.csv", ""}) {
    const auto file = exported_file(data, (data / refused).string());
    ASSERT_FALSE(file) << refused;
    EXPECT_EQ(file.error().message, "only exported files can be revealed");
  }
}

TEST_F(FileCommands, RevealPathShowsTheCanonicalFileOrSaysWhyNot) {
  fs::create_directories(dir.path() / "exports");
  fakes::write_file(dir.path() / "exports/out.csv", "a");

  const std::string spaced = "  " + (dir.path() / "exports/./out.csv").string() + " ";
  EXPECT_TRUE(page("reveal_path", {{"path", spaced}}));
  EXPECT_EQ(app.revealed, (std::vector{fs::canonical(dir.path() / "exports/out.csv")}));

  // Names the system cannot take, and paths beyond the argument's limit.
  const std::string long_name =
      (dir.path() / "exports" / (std::string(300, 'x') + ".csv")).string();
  EXPECT_EQ(error_of(page("reveal_path", {{"path", long_name}})),
            (nlohmann::json{{"code", "invalid_input"},
                            {"message", "only exported files can be revealed"}}));
  EXPECT_EQ(error_of(page("reveal_path", {{"path", "/" + std::string(4096, 'x')}})),
            (nlohmann::json{{"code", "invalid_input"},
                            {"message", "\"path\" is longer than 4096 characters"}}));
  EXPECT_EQ(error_of(page("reveal_path", {{"path", nullptr}})),
            (nlohmann::json{{"code", "invalid_input"}, {"message", "\"path\" is required"}}));
  app.desktop_failure = "no file manager";
  EXPECT_EQ(error_of(page("reveal_path", {{"path", spaced}})),
            (nlohmann::json{
                {"code", "unsupported"},
                {"message", "nothing on this desktop can show the folder: no file manager"}}));
}

TEST(OpenExternal, AllowsHttpsLinksToTheListedSitesOnly) {
  for (const char* allowed :
       {"https://apps.apple.com/us/app/id1?x=1#top", "https://docs.github.com/en",
        "HTTPS://OLLAMA.com:8443/download", "https://api.vantorium.com/", "https://github.com"}) {
    EXPECT_TRUE(allowed_link(allowed)) << allowed;
  }
  for (const char* refused :
       {"http://github.com/", "https://evilgithub.com/", "https://github.com.evil.example/",
        "https://93.184.216.34/", "https://[::1]/", "https://user@github.com/",
        "https://user:secret@github.com/", "https://:secret@github.com/", "ftp://github.com/",
        "https://github.com\\@evil.example/", "https://github.com%2eevil.example/"}) {
    const auto link = allowed_link(refused);
    ASSERT_FALSE(link) << refused << " -> " << *link;
    EXPECT_EQ(link.error().message, "this link cannot be opened from Vantorium") << refused;
  }
  for (const char* not_url : {"github.com", "/relative/path", "https://"}) {
    const auto link = allowed_link(not_url);
    ASSERT_FALSE(link) << not_url;
    EXPECT_EQ(link.error().message, "not a valid URL") << not_url;
  }
}

TEST(OutsideLink, ALinkOpenedInAWindowOfItsOwnMeetsTheCommandsAllowList) {
  EXPECT_EQ(outside_link("https://docs.github.com/x?y#z"), "https://docs.github.com/x?y#z");
  for (const char* refused :
       {"http://github.com/", "https://evil.example/", "http://127.0.0.1:8080/", "mailto:a@b.c",
        "tel:123", "https://user@github.com/", "file:///etc/passwd", "not a link"}) {
    EXPECT_EQ(outside_link(refused), std::nullopt) << refused;
  }
}

TEST_F(FileCommands, OpenExternalHandsTheParsersTextToTheBrowser) {
  EXPECT_TRUE(page("open_external", {{"url", " https://GitHub.com "}}));
  EXPECT_EQ(app.opened, (std::vector<std::string>{"https://GitHub.com/"}));

  EXPECT_EQ(error_of(page("open_external", {{"url", "http://github.com"}})),
            (nlohmann::json{{"code", "invalid_input"},
                            {"message", "this link cannot be opened from Vantorium"}}));
  EXPECT_EQ(error_of(page("open_external", {{"url", std::string(2049, 'a')}})),
            (nlohmann::json{{"code", "invalid_input"},
                            {"message", "\"url\" is longer than 2048 characters"}}));
  app.desktop_failure = "no browser";
  EXPECT_EQ(
      error_of(page("open_external", {{"url", "https://github.com"}})),
      (nlohmann::json{{"code", "internal"}, {"message", "cannot open the browser: no browser"}}));
}

TEST_F(FileCommands, ReadsAPickedFileWithoutItsByteOrderMarks) {
  const std::string bom = "\xEF\xBB\xBF";
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {bom + "one", "one"},
      {bom + bom + "two", "two"},
      {"in" + bom + "side", "in" + bom + "side"},
  };
  for (const auto& [bytes, content] : cases) {
    fakes::write_file(dir.path() / "keywords.csv", bytes);
    const auto text = read_import_file(dir.path() / "keywords.csv");
    ASSERT_TRUE(text) << text.error().message;
    EXPECT_EQ(*text,
              nlohmann::ordered_json({{"path", fs::canonical(dir.path() / "keywords.csv").string()},
                                      {"fileName", "keywords.csv"},
                                      {"content", content}})
                  .dump());
  }
}

// The page hands the path back to the import: it names the file itself,
// wherever the chosen link or ".." pointed.
TEST_F(FileCommands, APickedFileIsNamedByItsCanonicalPath) {
  fs::create_directories(dir.path() / "lists");
  fakes::write_file(dir.path() / "lists/real.csv", "kw");
  fs::create_symlink(dir.path() / "lists/real.csv", dir.path() / "link.csv");
  const fs::path real = fs::canonical(dir.path() / "lists/real.csv");
  for (const fs::path& chosen : {dir.path() / "link.csv", dir.path() / "lists/../link.csv",
                                 dir.path() / "lists/./real.csv"}) {
    const auto text = read_import_file(chosen);
    ASSERT_TRUE(text) << chosen << ": " << text.error().message;
    const auto picked = nlohmann::json::parse(*text);
    EXPECT_EQ(picked["path"], real.string()) << chosen;
    EXPECT_EQ(picked["fileName"], "real.csv") << chosen;
  }
  fakes::write_file(dir.path() / "caf\xe9.csv", "kw");
  fs::create_symlink(dir.path() / "caf\xe9.csv", dir.path() / "cafe.csv");
  for (const char* name : {"caf\xe9.csv", "cafe.csv"}) {
    EXPECT_EQ(read_import_file(dir.path() / name).error().message,
              "the file's name is not UTF-8 text: rename the file and choose it again");
  }
  fs::create_symlink(dir.path() / "gone.csv", dir.path() / "dangling.csv");
  EXPECT_EQ(read_import_file(dir.path() / "dangling.csv").error().message,
            "cannot read the file: No such file or directory (os error 2)");
}

TEST_F(FileCommands, RefusesFilesItCannotReadLargeFilesAndOtherEncodings) {
  const fs::path file = dir.path() / "k.csv";
  fakes::write_file(file, std::string(kImportFileLimit, 'a'));
  EXPECT_TRUE(read_import_file(file)) << "exactly at the limit";
  fakes::write_file(file, std::string(kImportFileLimit + 1, 'a'));
  EXPECT_EQ(read_import_file(file).error().message, "the file is larger than 20 MB");
  fakes::write_file(file, std::string("\xFF\xFE", 2) + std::string("a\0b\0", 4));
  EXPECT_EQ(read_import_file(file).error().message, "the file is not UTF-8 text");
  EXPECT_EQ(read_import_file(dir.path() / "missing.csv").error().message,
            "cannot read the file: No such file or directory (os error 2)");
  EXPECT_EQ(read_import_file(dir.path()).error().message,
            "cannot read the file: Is a directory (os error 21)");
}

TEST_F(FileCommands, PickImportFileAsksTheDialogAndFollowsItsAnswer) {
  const auto pick = [&] { return page("pick_import_file"); };

  app.pick_answer = std::optional<std::string>();
  const auto cancelled = pick();
  ASSERT_TRUE(cancelled);
  EXPECT_EQ(std::get<nlohmann::json>(*cancelled), nullptr);
  ASSERT_TRUE(app.picked_dialog);
  EXPECT_EQ(app.picked_dialog->title, "Import keywords");
  EXPECT_EQ(app.picked_dialog->filter_name, "CSV or Astro export");
  EXPECT_EQ(app.picked_dialog->extensions, (std::vector<std::string>{"csv", "tsv", "txt", "json"}));

  fakes::write_file(dir.path() / "my list.csv", "kw");
  app.pick_answer = "file://" + dir.path().string() + "/my%20list.csv";
  const auto picked = pick();
  ASSERT_TRUE(picked);
  EXPECT_EQ(nlohmann::json::parse(std::get<webview::ResultText>(*picked).text)["fileName"],
            "my list.csv");

  app.pick_answer = "https://example.com/list.csv";
  EXPECT_EQ(error_of(pick())["message"].get<std::string>().rfind("unsupported file location: ", 0),
            0u);
  app.pick_answer.reset();
  EXPECT_EQ(error_of(pick()),
            (nlohmann::json{{"code", "internal"}, {"message", "file dialog closed"}}));
}

}  // namespace
}  // namespace vantorium_desktop_lib::commands
