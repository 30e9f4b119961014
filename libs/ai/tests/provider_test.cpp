#include "ai/provider.h"

#include <gtest/gtest.h>

#include "libs/ai/tests/fake_provider.h"

namespace ai {
namespace {

using testing::FakeProvider;

const FoundInstallation kNpmCopy{"/home/u/.npm-global/bin/codex", std::nullopt,
                                 AiInstallSource::CommonDir};

TEST(ResolveInstallation, WithoutAnInstallationNeverAsksForTheSignIn) {
  FakeProvider provider;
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
