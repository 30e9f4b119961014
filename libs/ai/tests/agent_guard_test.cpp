#include <gtest/gtest.h>

#include <fstream>

#include "ai/run_dir.h"
#include "ai/sign_in_guard.h"
#include "tests/fakes/scoped_env.h"
#include "tests/fakes/temp_dir.h"

namespace ai {
namespace {

TEST(RunDir, IsAPrivateFreshFolderRemovedWithItsContents) {
  fakes::TempDir temp;
  fakes::ScopedEnv scoped;
  scoped.set("TMPDIR", temp.path().string());
  std::filesystem::path kept;
  {
    auto first = make_run_dir(AiProviderId::Codex);
    auto second = make_run_dir(AiProviderId::Codex);
    ASSERT_TRUE(first.has_value() && second.has_value());
    kept = first->path();
    EXPECT_EQ(kept.parent_path(), temp.path());
    EXPECT_TRUE(kept.filename().string().starts_with("vantorium-ai-"));
    EXPECT_EQ(kept.filename().string().size(), 19u);
    EXPECT_NE(kept, second->path());
    EXPECT_EQ(std::filesystem::status(kept).permissions(), std::filesystem::perms::owner_all);
    std::ofstream(kept / "prompt.txt") << "text";
  }
  EXPECT_FALSE(std::filesystem::exists(kept));
  EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
}

TEST(RunDir, AFolderThatCannotBeMadeIsAFailureOfTheProvider) {
  fakes::ScopedEnv scoped;
  scoped.set("TMPDIR", "/proc/vantorium-no-such-folder");
  auto made = make_run_dir(AiProviderId::OpenCode);
  ASSERT_FALSE(made.has_value());
  EXPECT_EQ(made.error().kind(), AiErrorKind::Failed);
  EXPECT_EQ(made.error().provider(), AiProviderId::OpenCode);
  EXPECT_TRUE(made.error().detail().starts_with("temp dir: ")) << made.error().detail();
}

TEST(SignInGuard, RefusesPayPerUseKeysUnlessAllowedAndTellsWhyOtherwise) {
  const SignInStatus api_key{.signed_in = true, .method = SignInMethod::ApiKey};
  const SignInStatus subscription{.signed_in = true, .method = SignInMethod::Subscription};
  EXPECT_EQ(ensure_subscription_sign_in(AiProviderId::ClaudeCode, false, api_key).error(),
            AiError("Claude Code is signed in with a pay-per-use API key. Sign in with your "
                    "subscription, or allow API billing for this provider in Settings.",
                    AiProviderId::ClaudeCode, AiErrorKind::NotSignedIn));
  EXPECT_TRUE(ensure_subscription_sign_in(AiProviderId::ClaudeCode, true, api_key).has_value());
  EXPECT_TRUE(ensure_subscription_sign_in(AiProviderId::Codex, false, subscription).has_value());

  struct Case {
    std::optional<std::string> detail;
    std::string expected;
  };
  for (const auto& c : {Case{"Run codex login", "Run codex login"}, Case{"", ""},
                        Case{std::nullopt, "not signed in"}}) {
    EXPECT_EQ(ensure_subscription_sign_in(AiProviderId::Codex, true, {.detail = c.detail}).error(),
              AiError(c.expected, AiProviderId::Codex, AiErrorKind::NotSignedIn));
  }
}

}  // namespace
}  // namespace ai
