/*
 * Tests version parsing and ordering, then the probing of agent copies found on a PATH. The copies
 * are shell scripts written into a temporary folder and run for real, or they are answered from a
 * table by a fake runner. A last test covers ensure_known_installation, which maps a user-given
 * path to one of the found copies.
 */
#include "ai/versions.h"

#include <gtest/gtest.h>

#include <map>

#include "ai/installations.h"
#include "ai/known_installation.h"
#include "libs/ai/tests/fake_agent.h"
#include "tests/fakes/temp_dir.h"

namespace ai {
namespace {

namespace fs = std::filesystem;
using testing::write_fake_agent;

TEST(Versions, TheFirstVersionInTheTextIsTaken) {
  struct Case {
    std::string_view text;
    std::optional<std::string> version;
  };
  // "v1.2" is skipped because it has only two numbers. In "+build.5" the "+" cannot continue a
  // suffix, so the match stops after "-beta.1".
  const Case cases[] = {
      {"2.0.31 (Claude Code)", "2.0.31"},
      {"codex-cli 0.46.0\n", "0.46.0"},
      {"opencode 1.2.3-beta.1+build.5", "1.2.3-beta.1"},
      {"v1.2 then 3.4.5 then 6.7.8", "3.4.5"},
      {"no version here 1.2", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(find_version(c.text), c.version) << c.text;
}

TEST(Versions, GreaterVersionsComeFirstAndUnknownOnesLast) {
  using V = std::optional<std::string>;
  // "less" means the first argument sorts first, so here the greater version comes first.
  EXPECT_EQ(compare_versions(V("2.1.0"), V("2.0.31")), std::weak_ordering::less);
  EXPECT_EQ(compare_versions(V("10.0.0"), V("9.9.9")), std::weak_ordering::less);
  EXPECT_EQ(compare_versions(V("1.2.3"), V("1.2.3.1")), std::weak_ordering::greater);
  EXPECT_EQ(compare_versions(V("1.2.3-beta"), V("1.2.3")), std::weak_ordering::equivalent);
  // The twenty-digit piece does not fit in uint64_t and counts as 0, so the version equals 0.0.0.
  EXPECT_EQ(compare_versions(V("99999999999999999999.0.0"), V("0.0.0")),
            std::weak_ordering::equivalent);
  EXPECT_EQ(compare_versions(V("0.0.1"), std::nullopt), std::weak_ordering::less);
  EXPECT_EQ(compare_versions(std::nullopt, std::nullopt), std::weak_ordering::equivalent);
}

class InstallationsTest : public ::testing::Test {
 protected:
  // Each copy is named "claude" in its own folder, so every folder on the PATH holds one copy.
  fs::path agent(std::string_view folder, std::string_view body) {
    return write_fake_agent(temp_.path() / folder / "claude", body);
  }
  AgentEnv env(const std::vector<std::string_view>& folders) const {
    std::string path;
    // Each folder is followed by ":", so the PATH keeps the folders' order and ends with a colon.
    for (auto folder : folders) path += (temp_.path() / folder).string() + ":";
    return AgentEnv{.path = path, .root = temp_.path() / "root"};
  }

  fakes::TempDir temp_;
};

TEST_F(InstallationsTest, CopiesAreProbedAndSortedNewestFirstThePinnedOneAhead) {
  // The pinned copy is listed first even though its version is older than the one on stderr.
  auto old_copy = agent("a", "echo '2.0.14 (Claude Code)'");
  auto silent = agent("b", "exit 0");
  // A version printed only on stderr still counts, even when the program exits with status 1.
  auto on_stderr = agent("c", "echo 'claude 2.0.31' >&2; exit 1");
  // When both streams hold a version, the expected result takes stdout's 1.0.0, not stderr's
  // 9.0.0.
  auto both = agent("d", "echo 'x 1.0.0'; echo '9.0.0' >&2");
  // Prints its version only when CI is 1 and TERM is dumb, so a version here shows the probe sets
  // both.
  auto env_check = agent("e", R"(test "$CI $TERM" = "1 dumb" && echo 0.0.9)");
  const auto probe_env = env({"a", "b", "c", "d", "e"});
  SystemProcessRunner runner;

  auto probed = probe_installations(runner, probe_env, AiProviderId::ClaudeCode, old_copy);
  std::vector<std::pair<fs::path, std::optional<std::string>>> order;
  for (const auto& copy : probed.installations) order.emplace_back(copy.path, copy.version);
  EXPECT_EQ(order, (decltype(order){{old_copy, "2.0.14"},
                                    {on_stderr, "2.0.31"},
                                    {both, "1.0.0"},
                                    {env_check, "0.0.9"},
                                    {silent, std::nullopt}}));
  // "newest" is the highest known version (2.0.31), not the pinned copy.
  EXPECT_EQ(probed.newest, on_stderr);
}

// Answers each probe from a table by program and records the specs.
class TableRunner final : public ProcessRunner {
 public:
  std::map<fs::path, std::expected<RunOutput, AiError>> answers;
  // Mutable because run is const, and each call must still be recorded.
  mutable std::vector<RunSpec> specs;

  std::expected<RunOutput, AiError> run(RunSpec spec, std::stop_token) const override {
    specs.push_back(spec);
    // at() throws for a program with no table entry, so every probed path must be listed.
    return answers.at(spec.program);
  }
};

TEST_F(InstallationsTest, AProbeThatFailsLeavesTheCopyWithoutAVersion) {
  auto hanging = agent("a", "sleep 60");
  auto answering = agent("b", "echo 3.1.4");
  TableRunner runner;
  runner.answers.emplace(hanging, std::unexpected(AiError("no answer within 20s", std::nullopt,
                                                          AiErrorKind::TimedOut)));
  runner.answers.emplace(answering, RunOutput{.stdout = "3.1.4\n"});

  // The pinned copy keeps its first place although its probe failed and it has no version.
  auto probed = probe_installations(runner, env({"a", "b"}), AiProviderId::ClaudeCode, hanging);
  ASSERT_EQ(probed.installations.size(), 2u);
  EXPECT_EQ(probed.installations[0].path, hanging);
  EXPECT_EQ(probed.installations[0].version, std::nullopt);
  EXPECT_EQ(probed.installations[1].version, "3.1.4");
  EXPECT_EQ(probed.newest, answering);
  ASSERT_EQ(runner.specs.size(), 2u);
  // Each probe runs the program with just "--version", with a 20-second limit and no stdin.
  EXPECT_EQ(runner.specs[0].args, std::vector<std::string>{"--version"});
  EXPECT_EQ(runner.specs[0].timeout, std::chrono::seconds(20));
  EXPECT_EQ(runner.specs[0].stdin, std::nullopt);

  // An empty PATH finds no copy, so there is no newest one.
  EXPECT_EQ(probe_installations(runner, env({}), AiProviderId::Codex, std::nullopt).newest,
            std::nullopt);
}

TEST(KnownInstallation, APickMustBeOneOfTheFoundCopies) {
  fakes::TempDir temp;
  auto copy = write_fake_agent(temp.path() / "bin/claude", "exit 0");
  fs::create_symlink(copy, temp.path() / "link");
  const std::vector<fs::path> found{temp.path() / "other", copy};

  // Surrounding white space is trimmed, and the returned string is the found copy's path.
  EXPECT_EQ(ensure_known_installation("  " + copy.string() + "\n", found), copy.string());
  // A doubled slash and a symlink both resolve to the same found copy.
  EXPECT_EQ(ensure_known_installation((temp.path() / "bin//claude").string(), found),
            copy.string());
  EXPECT_EQ(ensure_known_installation((temp.path() / "link").string(), found), copy.string());
  // A path that is not among the found copies gives UnknownInstallation, and so does any path when
  // no copies were found.
  EXPECT_EQ(ensure_known_installation("/usr/bin/env", found),
            std::unexpected(UnknownInstallation{}));
  EXPECT_EQ(ensure_known_installation(copy.string(), {}), std::unexpected(UnknownInstallation{}));
}

}  // namespace
}  // namespace ai
