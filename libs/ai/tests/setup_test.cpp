/*
 * Tests ai_setup_steps and provider_setup_guide, which give each provider three setup steps
 * (install, sign in, finish), each with an optional command and a done flag. The install flag
 * follows the installed argument and the sign-in flag follows the signed-in argument. The last
 * test feeds both from a FakeProvider's readiness, the way a caller would.
 */
#include "ai/setup.h"

#include <gtest/gtest.h>

#include <vector>

#include "libs/ai/tests/fake_provider.h"

namespace ai {
namespace {

// Claude Code has no finish command, so that step carries none.
TEST(AiSetupSteps, ListInstallSignInAndFinish) {
  EXPECT_EQ(ai_setup_steps(AiProviderId::ClaudeCode, true, false),
            (std::vector<AiSetupStep>{
                {"install", "Install", "curl -fsSL https://claude.ai/install.sh | bash", true},
                {"sign_in", "Sign in", "claude auth login", false},
                {"finish", "Finish setup", std::nullopt, false},
            }));
  // A server answers although no local copy was found.
  EXPECT_EQ(ai_setup_steps(AiProviderId::Ollama, false, true),
            (std::vector<AiSetupStep>{
                {"install", "Install", "curl -fsSL https://ollama.com/install.sh | sh", false},
                {"sign_in", "Sign in", "ollama serve", true},
                {"finish", "Finish setup", "ollama pull qwen3:8b", false},
            }));
}

// Across every provider and all four flag pairs there are always three steps, and finish is done
// only when both earlier steps are.
TEST(AiSetupSteps, FinishIsDoneExactlyWhenBothStepsAre) {
  for (AiProviderId provider : kAiProviderIds) {
    for (bool installed : {false, true}) {
      for (bool signed_in : {false, true}) {
        const auto steps = ai_setup_steps(provider, installed, signed_in);
        ASSERT_EQ(steps.size(), 3u);
        EXPECT_EQ(steps[2].done, installed && signed_in);
      }
    }
  }
}

// A chosen installation, combined with a sign-in status whose signed_in is unset, gives install
// done and sign in not done.
TEST(AiSetupSteps, FollowAProvidersReadiness) {
  testing::FakeProvider provider(AiProviderId::OpenCode);
  provider.set_installations(
      {{"/usr/local/bin/opencode", std::nullopt, AiInstallSource::CommonDir}});
  provider.set_sign_in(
      SignInStatus{.detail = "Run `opencode auth login` to connect a model provider."});
  const ProviderReadiness readiness = provider.resolve_installation({});
  // A missing status and a signed-out one both count as not signed in.
  const bool signed_in = readiness.sign_in && readiness.sign_in->signed_in;
  EXPECT_EQ(ai_setup_steps(provider.id(), readiness.chosen.has_value(), signed_in),
            (std::vector<AiSetupStep>{
                {"install", "Install", "npm install -g opencode-ai", true},
                {"sign_in", "Sign in", "opencode auth login", false},
                {"finish", "Finish setup", std::nullopt, false},
            }));
}

// Codex and OpenCode install through npm and have no finish command.
TEST(ProviderSetupGuide, NpmPackagesForCodexAndOpenCode) {
  const ProviderSetupGuide codex = provider_setup_guide(AiProviderId::Codex);
  EXPECT_EQ(codex.install, "npm install -g @openai/codex");
  EXPECT_EQ(codex.sign_in, "codex login");
  EXPECT_EQ(codex.finish, std::nullopt);
  const ProviderSetupGuide opencode = provider_setup_guide(AiProviderId::OpenCode);
  EXPECT_EQ(opencode.install, "npm install -g opencode-ai");
  EXPECT_EQ(opencode.sign_in, "opencode auth login");
  EXPECT_EQ(opencode.finish, std::nullopt);
}

}  // namespace
}  // namespace ai
