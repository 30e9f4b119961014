#include "ai/classify.h"

#include <fmt/format.h>

#include <initializer_list>
#include <string>

#include "quor-core/text/lower_case.h"
#include "quor-core/text/utf8.h"

namespace ai {
namespace {

constexpr std::int32_t kCommandNotFound = 127;

struct PhraseGroup {
  AiErrorKind kind;
  std::initializer_list<std::string_view> phrases;
};

// Order matters: a report that mentions both a rate limit and a failed
// sign-in is a rate limit, and "unknown option" (a switch an old version
// does not know) asks for an update.
const PhraseGroup kGroups[] = {
    {AiErrorKind::NotInstalled,
     {"command not found", "no such file or directory", "is not recognized as"}},
    {AiErrorKind::RateLimited,
     {"usage limit", "hit your limit", "limit reached", "rate limit", "rate_limit",
      "too many requests", "429", "quota", "credit balance is too low", "billing_error",
      "insufficient_quota", "out of credits", "exceeded your current"}},
    {AiErrorKind::UpdateRequired,
     {"requires a newer version", "newer version of", "please update", "please upgrade",
      "update to the latest", "upgrade to the latest", "is not supported by this version",
      "update required", "unknown option", "unexpected argument"}},
    {AiErrorKind::ModelUnavailable,
     {"model not found", "model_not_found", "unknown model", "invalid model", "no such model",
      "model does not exist", "model is not available", "not available on your plan",
      "not included in your plan", "does not have access to model", "do not have access to model",
      "don't have access to model", "not supported when using codex with a chatgpt account"}},
    {AiErrorKind::NotSignedIn,
     {"not logged in", "not signed in", "please run /login", "please log in", "please login",
      "run `codex login`", "codex login", "invalid api key", "invalid x-api-key",
      "authentication_error", "authentication failed", "unauthorized", "401",
      "oauth token has expired", "token expired", "no credentials", "missing api key"}},
    {AiErrorKind::TimedOut, {"timed out", "timeout"}},
};

// Each stream is searched on its own, which finds what a search of the
// report finds (no phrase holds a line break) without another copy of a
// large output.
AiErrorKind kind_of(std::string_view stdout_text, std::string_view stderr_text) {
  const std::string lower_stderr = quor_core::to_lower_case(stderr_text);
  const std::string lower_stdout = quor_core::to_lower_case(stdout_text);
  for (const PhraseGroup& group : kGroups) {
    for (std::string_view phrase : group.phrases) {
      if (lower_stderr.contains(phrase) || lower_stdout.contains(phrase)) return group.kind;
    }
  }
  return AiErrorKind::Failed;
}

}  // namespace

AiError classify_failure(AiProviderId provider, std::optional<std::int32_t> exit_code,
                         std::string_view stdout_text, std::string_view stderr_text) {
  const AiErrorKind kind =
      exit_code == kCommandNotFound ? AiErrorKind::NotInstalled : kind_of(stdout_text, stderr_text);
  const std::string report = fmt::format("{}\n{}", stderr_text, stdout_text);
  const std::string_view trimmed = quor_core::utf8::trim_white_space(report);
  if (!exit_code) return AiError(trimmed, provider, kind);
  return AiError(fmt::format("exit code {}: {}", *exit_code, trimmed), provider, kind);
}

}  // namespace ai
