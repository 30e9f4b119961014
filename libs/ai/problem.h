#pragma once

// An AiError made ready for display, as status and connectivity reports
// carry it.
#include <cstdint>
#include <optional>
#include <string>

#include "ai/error.h"

namespace ai {

// What the page groups problems by; several error kinds share "failed".
enum class ProblemCategory : std::uint8_t {
  NotInstalled = 0,
  NotSignedIn = 1,
  RateLimited = 2,
  TimedOut = 3,
  Failed = 4,
  ModelUnavailable = 5,
  UpdateRequired = 6,
  Cancelled = 7,
};

ProblemCategory problem_category(AiErrorKind kind);

struct PresentedProblem {
  std::string message{};                   // AiError::message
  std::optional<std::string> next_step{};  // AiError::next_step
  std::string detail{};                    // the error's (redacted) detail
  std::optional<AiProviderId> provider{};
  ProblemCategory category = ProblemCategory::Failed;
  AiErrorKind kind = AiErrorKind::Failed;

  friend bool operator==(const PresentedProblem&, const PresentedProblem&) = default;
};

PresentedProblem present_problem(const AiError& error);

}  // namespace ai
