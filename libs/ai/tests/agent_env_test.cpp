#include "ai/agent_env.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/fakes/scoped_env.h"

namespace ai {
namespace {

using ::testing::Contains;
using ::testing::Key;
using ::testing::Not;
using ::testing::Pair;

std::string path_of(const EnvPairs& pairs) {
  for (const auto& [name, value] : pairs) {
    if (name == "PATH") return value;
  }
  return "<none>";
}

TEST(ChildEnv, OnlyAllowedVariablesPassThenTheFixedPairsThenTheExtras) {
  AgentEnv env{.home = "/home/u",
               .vars = {{"HOME", "/home/u"},
                        {"ANTHROPIC_API_KEY", "sk-ant-secret"},
                        {"OPENAI_API_KEY", "sk-secret"},
                        {"AWS_SECRET_ACCESS_KEY", "aws"},
                        {"NODE_OPTIONS", "--inspect"},
                        {"PATH", "/usr/bin"},
                        {"SystemRoot", "C:\\Windows"},
                        {"TERM", "xterm-256color"},
                        {"https_proxy", "http://proxy:3128"}}};
  auto pairs = child_env(env, std::filesystem::path("/opt/agent/bin/claude"),
                         {{"OPENAI_API_KEY", "sk-extra"}, {"TERM", "vt100"}, {"CLAUDE_X", "1"}});
  EXPECT_EQ(pairs, (EnvPairs{{"HOME", "/home/u"},
                             {"SystemRoot", "C:\\Windows"},
                             {"https_proxy", "http://proxy:3128"},
                             {"PATH",
                              "/opt/agent/bin:/home/u/.local/bin:/opt/homebrew/bin:"
                              "/usr/local/bin:/usr/bin"},
                             {"NO_COLOR", "1"},
                             {"CI", "1"},
                             {"TERM", "vt100"},
                             {"CLAUDE_X", "1"}}));
}

TEST(ChildEnv, ThePathPutsOurFoldersFirstWithoutEmptiesOrExactRepeats) {
  struct Case {
    std::optional<std::filesystem::path> home;
    std::optional<std::filesystem::path> program;
    EnvPairs vars;
    std::string path;
  };
  const Case cases[] = {
      {"/h",
       "/a/claude",
       {{"PATH", "/a::/usr/bin:/a/:/usr/local/bin:"}},
       "/a:/h/.local/bin:/opt/homebrew/bin:/usr/local/bin:/usr/bin:/a/"},
      {std::nullopt,
       std::nullopt,
       {{"Path", "/x"}, {"PATH", "/y"}},
       "/opt/homebrew/bin:/usr/local/bin:/x"},
      {std::nullopt, "claude", {}, "/opt/homebrew/bin:/usr/local/bin"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(path_of(child_env(AgentEnv{.home = c.home, .vars = c.vars}, c.program, {})), c.path);
  }
}

TEST(AgentEnv, CaptureReadsPathHomeAndOnRequestTheVariables) {
  fakes::ScopedEnv scoped;
  scoped.set("PATH", "/p1:/p2").set("HOME", "/home/someone").set("VANTORIUM_TEST_VAR", "v");
  auto bare = AgentEnv::capture(false);
  EXPECT_EQ(bare.path, "/p1:/p2");
  EXPECT_EQ(bare.home, std::filesystem::path("/home/someone"));
  EXPECT_EQ(bare.root, std::filesystem::path("/"));
  EXPECT_TRUE(bare.vars.empty());
  EXPECT_THAT(AgentEnv::capture(true).vars, Contains(Pair("VANTORIUM_TEST_VAR", "v")));

  scoped.unset("HOME").set("VANTORIUM_TEST_VAR", "\xff");
  auto without = AgentEnv::capture(true);
  EXPECT_EQ(without.home, std::nullopt);
  EXPECT_THAT(without.vars, Not(Contains(Key("VANTORIUM_TEST_VAR"))));
}

}  // namespace
}  // namespace ai
