#include "engine/base/api_error.h"

#include "ai/error.h"

namespace engine {

ApiError ApiError::from_ai(const ai::AiError& error) {
  using ai::AiErrorKind;
  switch (error.kind()) {
    case AiErrorKind::Cancelled:
      return ApiError(ErrorCode::Cancelled, "stopped");
    case AiErrorKind::NotInstalled:
    case AiErrorKind::NotSignedIn:
    case AiErrorKind::ModelUnavailable:
    case AiErrorKind::UpdateRequired:
      return ApiError(ErrorCode::AiError, error.message(), ErrorAction::SetupAi);
    case AiErrorKind::RateLimited:
    case AiErrorKind::TimedOut:
    case AiErrorKind::InvalidOutput:
    case AiErrorKind::EmptyAnswer:
    case AiErrorKind::Failed:
      break;
  }
  return ApiError(ErrorCode::AiError, error.message());
}

}  // namespace engine
