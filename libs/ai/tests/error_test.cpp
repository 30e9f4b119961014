/*
 * Tests the user-facing text of `AiError`: the sentence and next step each kind gives, with the
 * provider's name or "The AI provider" filled in. It also tests the InvalidOutput summary built
 * from a semicolon-separated detail, the redaction and trimming applied when an error is made and
 * kept through `with_provider`, and the category `present_problem` assigns to each kind.
 */
#include "ai/error.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ai/problem.h"

namespace ai {
namespace {

using Kind = AiErrorKind;
// Provider for errors not tied to one, which switches the text to the generic "The AI provider".
constexpr std::optional<AiProviderId> kNone = std::nullopt;

struct TextCase {
  Kind kind;
  std::optional<AiProviderId> provider;
  std::string message;
  std::optional<std::string> next_step;
};

// The detail is empty, so each message comes from kind and provider alone. Without a provider the
// generic name is inserted as is, capital T included ("Sign in to The AI provider"). Ollama's
// NotInstalled also covers a server that isn't running, and Cancelled has no next step.
TEST(AiErrorText, EachKindHasItsSentenceAndNextStep) {
  const std::vector<TextCase> cases = {
      {Kind::NotInstalled, AiProviderId::ClaudeCode,
       "Claude Code isn't installed on this computer.", "Install Claude Code"},
      {Kind::NotInstalled, AiProviderId::Ollama, "Ollama isn't installed or isn't running.",
       "Install or start Ollama"},
      {Kind::NotSignedIn, kNone, "The AI provider isn't signed in.", "Sign in to The AI provider"},
      {Kind::RateLimited, AiProviderId::Codex, "Codex has reached its usage or rate limit for now.",
       "Try again later or switch to another AI provider"},
      {Kind::TimedOut, AiProviderId::OpenCode, "OpenCode took too long to answer.", "Try again"},
      {Kind::InvalidOutput, AiProviderId::Codex,
       "Codex returned an answer we couldn't use, even after asking it to fix it.",
       "Try again, or pick a different model or provider"},
      {Kind::EmptyAnswer, AiProviderId::Codex,
       "Codex sent back an empty answer, even after a retry.",
       "Try again, or pick a different model or provider"},
      {Kind::ModelUnavailable, AiProviderId::Codex,
       "The selected model isn't available in your Codex account or plan.",
       "Pick another model in Settings"},
      {Kind::UpdateRequired, AiProviderId::ClaudeCode,
       "This copy of Claude Code is too old for the selected model.",
       "Update Claude Code, or pick a newer installed copy"},
      {Kind::Failed, AiProviderId::Ollama, "Ollama reported an error.",
       "Try again, or pick a different model or provider"},
      {Kind::Cancelled, AiProviderId::Codex, "The request was cancelled.", std::nullopt},
  };
  for (const auto& c : cases) {
    const AiError error("", c.provider, c.kind);
    EXPECT_EQ(error.message(), c.message);
    EXPECT_EQ(AiError::next_step(c.provider, c.kind), c.next_step) << c.message;
  }
}

// The detail is split on ';', blanks are trimmed and empty pieces dropped. " ; ;" leaves nothing
// and gives the plain sentence, while "a; b;; c ;d; e" lists a, b, c and "(+2 more)". A problem
// over 200 characters is cut to 200 and ends in "…" before the final full stop.
TEST(AiErrorText, InvalidOutputSummarisesTheFirstThreeProblems) {
  const std::string long_problem(250, 'x');
  const std::vector<std::pair<std::string, std::string>> cases = {
      {" ; ;", "Codex returned an answer we couldn't use, even after asking it to fix it."},
      {"at /a: bad",
       "Codex returned an incomplete answer, even after asking it to fix it. "
       "Missing or invalid: at /a: bad."},
      {"a; b;; c ;d; e",
       "Codex returned an incomplete answer, even after asking it to fix it. Missing or "
       "invalid: a; b; c (+2 more)."},
      {long_problem,
       "Codex returned an incomplete answer, even after asking it to fix it. "
       "Missing or invalid: " +
           std::string(200, 'x') + "…."},
  };
  for (const auto& [detail, message] : cases) {
    EXPECT_EQ(AiError(detail, AiProviderId::Codex, Kind::InvalidOutput).message(), message);
  }
}

// The key is replaced and the surrounding blanks trimmed when the error is made. Changing the
// provider keeps detail and kind.
TEST(AiErrorText, DetailIsRedactedWhenMadeAndKeptWhenTheProviderChanges) {
  const AiError error("  key sk-abcdefghijklmnopqrstuvwxyz leaked ", std::nullopt, Kind::Failed);
  EXPECT_EQ(error.detail(), "key [redacted] leaked");
  const AiError moved = error.with_provider(AiProviderId::Ollama);
  EXPECT_EQ(moved.detail(), error.detail());
  EXPECT_EQ(moved.provider(), AiProviderId::Ollama);
  EXPECT_EQ(moved.kind(), Kind::Failed);
}

// InvalidOutput and EmptyAnswer both fall into the Failed category; every other kind maps to its
// namesake.
TEST(PresentProblem, CarriesTheErrorWithItsCategory) {
  const std::pair<Kind, ProblemCategory> categories[] = {
      {Kind::NotInstalled, ProblemCategory::NotInstalled},
      {Kind::NotSignedIn, ProblemCategory::NotSignedIn},
      {Kind::RateLimited, ProblemCategory::RateLimited},
      {Kind::TimedOut, ProblemCategory::TimedOut},
      {Kind::InvalidOutput, ProblemCategory::Failed},
      {Kind::EmptyAnswer, ProblemCategory::Failed},
      {Kind::ModelUnavailable, ProblemCategory::ModelUnavailable},
      {Kind::UpdateRequired, ProblemCategory::UpdateRequired},
      {Kind::Failed, ProblemCategory::Failed},
      {Kind::Cancelled, ProblemCategory::Cancelled},
  };
  for (const auto& [kind, category] : categories) {
    const AiError error("the detail", AiProviderId::Codex, kind);
    const PresentedProblem problem = present_problem(error);
    EXPECT_EQ(problem, (PresentedProblem{.message = error.message(),
                                         .next_step = AiError::next_step(AiProviderId::Codex, kind),
                                         .detail = "the detail",
                                         .provider = AiProviderId::Codex,
                                         .category = category,
                                         .kind = kind}));
  }
  // A cancelled error without a provider still has no next step.
  EXPECT_EQ(present_problem(AiError("", kNone, Kind::Cancelled)).next_step, std::nullopt);
}

}  // namespace
}  // namespace ai
