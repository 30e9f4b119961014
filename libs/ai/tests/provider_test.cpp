/*
 * Tests provider ids with their text and display names, and resolve_installation on FakeProvider,
 * which the tests script with installations and a sign-in result. With no installation, readiness
 * ends early with a NotInstalled problem naming the provider. Otherwise the found copy is chosen,
 * and the sign-in status decides between ready and a problem.
 */
#include "ai/provider.h"

#include <gtest/gtest.h>

#include <string_view>
#include <tuple>

#include <nlohmann/json.hpp>

#include "libs/ai/tests/fake_provider.h"

namespace ai {
namespace {

using testing::FakeProvider;

// An installation found in a common directory; the readiness cases expect it both listed and
// chosen.
const FoundInstallation kNpmCopy{"/home/u/.npm-global/bin/codex", std::nullopt,
                                 AiInstallSource::CommonDir};

TEST(AiProviderId, TextFormsAndDisplayNames) {
  const std::tuple<AiProviderId, std::string_view, std::string_view> cases[] = {
      {AiProviderId::ClaudeCode, "claude_code", "Claude Code"},
      {AiProviderId::Codex, "codex", "Codex"},
      {AiProviderId::OpenCode, "opencode", "OpenCode"},
      {AiProviderId::Ollama, "ollama", "Ollama"},
  };
  // Each id's text form is also its JSON value.
  for (const auto& [id, text, name] : cases) {
    EXPECT_EQ(to_text(id), text);
    EXPECT_EQ(ai_provider_id_value(id), nlohmann::json(text));
    EXPECT_EQ(display_name(id), name);
  }
  // With no provider, the display name falls back to a generic phrase.
  EXPECT_EQ(display_name(std::nullopt), "The AI provider");
  EXPECT_EQ(to_text(AiInstallSource::Path), "path");
  EXPECT_EQ(to_text(AiInstallSource::CommonDir), "common_dir");
  EXPECT_EQ(to_text(AiInstallSource::DesktopApp), "desktop_app");
}

TEST(ResolveInstallation, WithoutAnInstallationNeverAsksForTheSignIn) {
  FakeProvider provider;
  // With an empty request and no scripted installations, the sign-in check must not run.
  const ProviderReadiness readiness = provider.resolve_installation({});
  EXPECT_EQ(provider.sign_in_calls(), 0);
  EXPECT_EQ(readiness, (ProviderReadiness{.problem = present_problem(
                                              AiError("no installation found", AiProviderId::Codex,
                                                      AiErrorKind::NotInstalled)),
                                          .provider = AiProviderId::Codex}));
}

TEST(ResolveInstallation, ReadyOnlyWhenSignedIn) {
  const SignInStatus signed_in{
      .account = "me@example.com", .signed_in = true, .method = SignInMethod::Subscription};
  const SignInStatus signed_out{.detail = "Run `codex login` to sign in."};
  const AiError broken("status timed out", std::nullopt, AiErrorKind::TimedOut);
  struct Case {
    std::expected<SignInStatus, AiError> status;
    std::optional<SignInStatus> sign_in;
    std::optional<PresentedProblem> problem;
  };
  // A signed-out status turns its detail into the NotSignedIn message, and an empty status gives
  // an empty message. A failed check passes its error on unchanged and records no sign-in. Ready
  // is exactly the absence of a problem.
  const Case cases[] = {
      {signed_in, signed_in, std::nullopt},
      {signed_out, signed_out,
       present_problem(AiError("Run `codex login` to sign in.", AiProviderId::Codex,
                               AiErrorKind::NotSignedIn))},
      {SignInStatus{}, SignInStatus{},
       present_problem(AiError("", AiProviderId::Codex, AiErrorKind::NotSignedIn))},
      {std::unexpected(broken), std::nullopt, present_problem(broken)},
  };
  for (const auto& c : cases) {
    FakeProvider provider;
    // A fresh provider per case keeps scripted state from carrying over between cases.
    provider.set_installations({kNpmCopy});
    provider.set_sign_in(c.status);
    EXPECT_EQ(provider.resolve_installation({}),
              (ProviderReadiness{.installations = {kNpmCopy},
                                 .chosen = kNpmCopy,
                                 .sign_in = c.sign_in,
                                 .problem = c.problem,
                                 .ready = !c.problem,
                                 .provider = AiProviderId::Codex}));
  }
}

}  // namespace
}  // namespace ai
