/*
 * Tests classify_failure, which turns a failed agent run's exit code, standard output and standard
 * error into an AiError. The kind comes from the first rule that matches, and the exit code 127
 * outranks the wording. The detail is "exit code N: " followed by standard error and then standard
 * output, joined by a newline, trimmed and with secrets redacted. Without an exit code the detail
 * is just the trimmed text.
 */
#include "ai/classify.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ai {
namespace {

using Kind = AiErrorKind;

// One failed run: exit code (nullopt when none is known), both output streams, the expected kind
// and the exact expected detail.
struct Case {
  std::optional<std::int32_t> code;
  std::string out;
  std::string err;
  Kind kind;
  std::string detail;
};

// "status 4290" and "request id 94011" show that phrases such as 429 and 401 match anywhere inside
// the text, even within longer numbers.
TEST(ClassifyFailure, FirstMatchingPhraseGroupGivesTheKind) {
  const std::vector<Case> cases = {
      {127, "Rate limit exceeded", "", Kind::NotInstalled, "exit code 127: Rate limit exceeded"},
      {1, "", "bash: claude: command not found", Kind::NotInstalled,
       "exit code 1: bash: claude: command not found"},
      {1, "", "Error: Rate limit exceeded\n", Kind::RateLimited,
       "exit code 1: Error: Rate limit exceeded"},
      {1, "status 4290", "", Kind::RateLimited, "exit code 1: status 4290"},
      // A rate limit wins over a failed sign-in, and a quota over a missing model.
      {1, "unauthorized: usage limit", "", Kind::RateLimited,
       "exit code 1: unauthorized: usage limit"},
      {1, "quota; model not found", "", Kind::RateLimited, "exit code 1: quota; model not found"},
      {2, "error: unknown option '--json-schema'", "", Kind::UpdateRequired,
       "exit code 2: error: unknown option '--json-schema'"},
      {1, "The model `gpt-x` does not exist", "unknown model", Kind::ModelUnavailable,
       "exit code 1: unknown model\nThe model `gpt-x` does not exist"},
      {1, "Invalid API Key · Please run /login", "", Kind::NotSignedIn,
       "exit code 1: Invalid API Key · Please run /login"},
      {1, "request id 94011", "", Kind::NotSignedIn, "exit code 1: request id 94011"},
      // Standard error comes first in the report.
      {124, "partial answer", "request timed out", Kind::TimedOut,
       "exit code 124: request timed out\npartial answer"},
      {-1073741510, "", "crashed", Kind::Failed, "exit code -1073741510: crashed"},
      {std::nullopt, " something broke ", "", Kind::Failed, "something broke"},
      {std::nullopt, "", "", Kind::Failed, ""},
      // Redaction trims the detail, so nothing follows the colon.
      {3, "", "", Kind::Failed, "exit code 3:"},
      {1, "NOT LOGGED IN", "", Kind::NotSignedIn, "exit code 1: NOT LOGGED IN"},
  };
  // The output streams go into the failure message so a broken case can be identified.
  for (const auto& c : cases) {
    const AiError error = classify_failure(AiProviderId::ClaudeCode, c.code, c.out, c.err);
    EXPECT_EQ(error.kind(), c.kind) << c.out << c.err;
    EXPECT_EQ(error.detail(), c.detail);
    EXPECT_EQ(error.provider(), AiProviderId::ClaudeCode);
  }
}

// Only the key's value is replaced; the "api_key=" prefix and the rest of the line stay in the
// detail.
TEST(ClassifyFailure, SecretsPrintedByTheAgentAreRedacted) {
  const AiError error = classify_failure(AiProviderId::Codex, 1, "",
                                         "401 Unauthorized: api_key=sk-live-abcdefghijklmnopqrstu");
  EXPECT_EQ(error.kind(), Kind::NotSignedIn);
  EXPECT_EQ(error.detail(), "exit code 1: 401 Unauthorized: api_key=[redacted]");
}

}  // namespace
}  // namespace ai
