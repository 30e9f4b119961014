/*
 * Builds the sentence and the next step the user sees for each error kind from fixed text and the
 * provider's display name. The detail is stored only after redact_secrets has run on it. For
 * InvalidOutput, message() splits the detail on semicolons and shows at most three problems, adds
 * a count of the rest, and caps the result's length.
 */
#include "ai/error.h"

#include <fmt/format.h>

#include <ostream>
#include <vector>

#include "ai/redact.h"
#include "ai/text_cut.h"
#include "quor-core/text/utf8.h"

namespace ai {
namespace {

// At most three problems are named, and 200 is the limit passed to cap_with_ellipsis for the
// joined summary.
constexpr std::size_t kSummaryProblems = 3;
constexpr std::size_t kSummaryChars = 200;

// The first problems of an InvalidOutput detail, which holds them joined by
// "; "; none when the detail holds no problem at all.
std::optional<std::string> problem_summary(std::string_view detail) {
  std::vector<std::string_view> problems;
  // Splits on every ';', trimming each piece and dropping blank ones, so "a; ;b;" gives a and b.
  // The last piece, after the final ';' or the whole detail when there is none, is taken when find
  // returns npos, since substr(0, npos) takes the rest.
  while (true) {
    const std::size_t end = detail.find(';');
    std::string_view piece = quor_core::utf8::trim_white_space(detail.substr(0, end));
    if (!piece.empty()) problems.push_back(piece);
    if (end == std::string_view::npos) break;
    detail.remove_prefix(end + 1);
  }
  if (problems.empty()) return std::nullopt;
  std::string summary;
  for (std::size_t i = 0; i < problems.size() && i < kSummaryProblems; ++i) {
    if (i > 0) summary += "; ";
    summary += problems[i];
  }
  // Five problems a to e give "a; b; c (+2 more)".
  if (problems.size() > kSummaryProblems) {
    summary += fmt::format(" (+{} more)", problems.size() - kSummaryProblems);
  }
  return cap_with_ellipsis(summary, kSummaryChars);
}

}  // namespace

AiError::AiError(std::string_view detail, std::optional<AiProviderId> provider, AiErrorKind kind)
    : detail_(redact_secrets(detail)), provider_(provider), kind_(kind) {}

AiError AiError::with_provider(std::optional<AiProviderId> provider) const {
  AiError copy = *this;
  copy.provider_ = provider;
  return copy;
}

std::string AiError::message() const {
  const std::string_view name = display_name(provider_);
  switch (kind_) {
    case AiErrorKind::NotInstalled:
      // For Ollama the NotInstalled kind also covers a server that cannot be reached, so its
      // sentence names both cases.
      if (provider_ == AiProviderId::Ollama) return "Ollama isn't installed or isn't running.";
      return fmt::format("{} isn't installed on this computer.", name);
    case AiErrorKind::NotSignedIn:
      return fmt::format("{} isn't signed in.", name);
    case AiErrorKind::RateLimited:
      return fmt::format("{} has reached its usage or rate limit for now.", name);
    case AiErrorKind::TimedOut:
      return fmt::format("{} took too long to answer.", name);
    case AiErrorKind::InvalidOutput:
      // The generic sentence is used when the detail holds no non-blank problem, as with an empty
      // detail or ";;".
      if (auto summary = problem_summary(detail_)) {
        return fmt::format(
            "{} returned an incomplete answer, even after asking it to fix it. Missing or "
            "invalid: {}.",
            name, *summary);
      }
      return fmt::format("{} returned an answer we couldn't use, even after asking it to fix it.",
                         name);
    case AiErrorKind::EmptyAnswer:
      return fmt::format("{} sent back an empty answer, even after a retry.", name);
    case AiErrorKind::ModelUnavailable:
      return fmt::format("The selected model isn't available in your {} account or plan.", name);
    case AiErrorKind::UpdateRequired:
      return fmt::format("This copy of {} is too old for the selected model.", name);
    case AiErrorKind::Failed:
      return fmt::format("{} reported an error.", name);
    case AiErrorKind::Cancelled:
      return "The request was cancelled.";
  }
  // This is reached only for a value outside the enumerators, such as one cast from an unknown
  // byte.
  return fmt::format("{} reported an error.", name);
}

std::optional<std::string> AiError::next_step(std::optional<AiProviderId> provider,
                                              AiErrorKind kind) {
  const std::string_view name = display_name(provider);
  switch (kind) {
    case AiErrorKind::NotInstalled:
      if (provider == AiProviderId::Ollama) return "Install or start Ollama";
      return fmt::format("Install {}", name);
    case AiErrorKind::NotSignedIn:
      return fmt::format("Sign in to {}", name);
    case AiErrorKind::RateLimited:
      return "Try again later or switch to another AI provider";
    case AiErrorKind::TimedOut:
      return "Try again";
    case AiErrorKind::ModelUnavailable:
      return "Pick another model in Settings";
    case AiErrorKind::UpdateRequired:
      return fmt::format("Update {}, or pick a newer installed copy", name);
    case AiErrorKind::InvalidOutput:
    case AiErrorKind::EmptyAnswer:
    case AiErrorKind::Failed:
      return "Try again, or pick a different model or provider";
    case AiErrorKind::Cancelled:
      return std::nullopt;
  }
  return std::nullopt;
}

std::ostream& operator<<(std::ostream& out, const AiError& error) {
  return out << error.message();
}

}  // namespace ai
