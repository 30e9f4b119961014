/*
 * Tests how agent programs are found: folders on the PATH first, then fixed installer folders
 * under home and the file-system root. Each copy is reported once even when reached through a link
 * or a second spelling of a folder. Starred version folders are walked newest name first. The
 * fixture gives each test its own home and root under a temporary folder, and
 * `find_installation_paths` is checked against the process's own PATH and HOME.
 */
#include "ai/discovery.h"

#include <gtest/gtest.h>

#include "libs/ai/tests/fake_agent.h"
#include "tests/fakes/scoped_env.h"
#include "tests/fakes/temp_dir.h"

namespace ai {
namespace {

namespace fs = std::filesystem;
using testing::write_fake_agent;

// A home and a file-system root of their own, so the machine's real
// /usr/bin is never looked at.
class DiscoveryTest : public ::testing::Test {
 protected:
  fs::path home() const { return temp_.path() / "home"; }
  fs::path root() const { return temp_.path() / "root"; }
  // Each fake copy only prints a version, which is enough for it to count as an installation.
  fs::path agent(const fs::path& path) { return write_fake_agent(path, "echo 1.0.0"); }
  // The PATH is passed as raw text so tests can feed empty entries and odd spellings.
  AgentEnv env(std::string path) const {
    return AgentEnv{.path = std::move(path), .root = root(), .home = home()};
  }

  fakes::TempDir temp_;
};

// Expected order: the PATH copy, then local, npm-global, the root's usr/bin and the home's own
// .claude/local folder. The link in home/bin resolves to the npm copy and adds no entry.
TEST_F(DiscoveryTest, PathFoldersComeFirstThenTheInstallerFoldersEachCopyOnce) {
  auto on_path = agent(temp_.path() / "tools" / "claude");
  auto local = agent(home() / ".local/bin/claude");
  auto npm = agent(home() / ".npm-global/bin/claude");
  auto system = agent(root() / "usr/bin/claude");
  auto own = agent(home() / ".claude/local/claude");
  // Reached again through a link and through a second spelling of a folder.
  fs::create_directories(home() / "bin");
  fs::create_symlink(npm, home() / "bin/claude");
  const auto tools = (temp_.path() / "tools").string();

  // Three spellings of the tools folder plus an empty entry collapse into the one PATH copy.
  auto found = discover_installations(env(tools + "::" + tools + "/:" + tools + "//."),
                                      AiProviderId::ClaudeCode);
  EXPECT_EQ(found, (std::vector<FoundInstallation>{
                       {on_path, std::nullopt, AiInstallSource::Path},
                       {local, std::nullopt, AiInstallSource::CommonDir},
                       {npm, std::nullopt, AiInstallSource::CommonDir},
                       {system, std::nullopt, AiInstallSource::CommonDir},
                       {own, std::nullopt, AiInstallSource::CommonDir},
                   }));
}

// Order is descending by name, so "v9.0.0" comes before "v18.0.0" because '9' sorts above '1'. It
// is by text, not version number, and 2.0.31 comes before 2.0.14. The nvm folder is listed before
// the versions folder.
TEST_F(DiscoveryTest, StarsTakeEveryEntryInDescendingOrder) {
  auto node9 = agent(home() / ".nvm/versions/node/v9.0.0/bin/claude");
  auto node18 = agent(home() / ".nvm/versions/node/v18.0.0/bin/claude");
  auto versioned = agent(home() / ".local/share/claude/versions/2.0.14");
  auto newer = agent(home() / ".local/share/claude/versions/2.0.31");
  // A folder under versions is looked into for the program name, and a
  // folder named like the program is no copy.
  fs::create_directories(home() / ".local/share/claude/versions/3.0.0/claude");

  // An empty PATH leaves only the installer folders.
  auto found = discover_installations(env(""), AiProviderId::ClaudeCode);
  std::vector<fs::path> paths;
  for (const auto& copy : found) paths.push_back(copy.path);
  EXPECT_EQ(paths, (std::vector<fs::path>{node9, node18, newer, versioned}));
}

// A file named "codex" in Claude's folder is not a Codex copy, and each provider searches only its
// own folders.
TEST_F(DiscoveryTest, FoldersOfOtherProvidersAndMissingBasesAreSkipped) {
  agent(home() / ".claude/local/codex");
  auto opencode = agent(home() / ".opencode/bin/opencode");
  EXPECT_TRUE(discover_installations(env(""), AiProviderId::Codex).empty());
  EXPECT_EQ(discover_installations(env(""), AiProviderId::OpenCode),
            (std::vector<FoundInstallation>{{opencode, std::nullopt, AiInstallSource::CommonDir}}));

  // With no home given, nothing is found even though the home folder exists on disk.
  AgentEnv no_home{.path = "", .root = root()};
  EXPECT_TRUE(discover_installations(no_home, AiProviderId::OpenCode).empty());
}

// The list may be longer than two, so only its first two entries are checked, the PATH copy before
// the home one.
TEST_F(DiscoveryTest, FindInstallationPathsUsesOurOwnPathAndHome) {
  auto on_path = agent(temp_.path() / "tools" / "opencode");
  auto own = agent(home() / ".opencode/bin/opencode");
  fakes::ScopedEnv scoped;
  scoped.set("PATH", (temp_.path() / "tools").string()).set("HOME", home().string());
  auto paths = find_installation_paths(AiProviderId::OpenCode);
  ASSERT_GE(paths.size(), 2u);
  EXPECT_EQ(paths[0], on_path);
  EXPECT_EQ(paths[1], own);
}

}  // namespace
}  // namespace ai
