/*
 * Turns an AiError into the PresentedProblem a report carries, folding the error kinds into the
 * coarser categories the page groups by.
 */
#include "ai/problem.h"

namespace ai {

ProblemCategory problem_category(AiErrorKind kind) {
  switch (kind) {
    case AiErrorKind::NotInstalled:
      return ProblemCategory::NotInstalled;
    case AiErrorKind::NotSignedIn:
      return ProblemCategory::NotSignedIn;
    case AiErrorKind::RateLimited:
      return ProblemCategory::RateLimited;
    case AiErrorKind::TimedOut:
      return ProblemCategory::TimedOut;
    case AiErrorKind::ModelUnavailable:
      return ProblemCategory::ModelUnavailable;
    case AiErrorKind::UpdateRequired:
      return ProblemCategory::UpdateRequired;
    case AiErrorKind::Cancelled:
      return ProblemCategory::Cancelled;
    case AiErrorKind::InvalidOutput:
    case AiErrorKind::EmptyAnswer:
    case AiErrorKind::Failed:
      return ProblemCategory::Failed;
  }
  // Any kind not listed above, including out-of-range values, counts as failed.
  return ProblemCategory::Failed;
}

PresentedProblem present_problem(const AiError& error) {
  // The category is derived from the kind, so the two always agree; the other fields are copied
  // from the error as they are.
  return PresentedProblem{
      .message = error.message(),
      .next_step = AiError::next_step(error.provider(), error.kind()),
      .detail = error.detail(),
      .provider = error.provider(),
      .category = problem_category(error.kind()),
      .kind = error.kind(),
  };
}

}  // namespace ai
