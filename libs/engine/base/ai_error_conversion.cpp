/*
 * Turns an AI failure into the engine's ApiError. A stopped call becomes a plain cancelled error;
 * any other failure becomes ai_error, keeping its kind and, for setup problems, the setup_ai hint.
 */
#include "engine/base/api_error.h"

#include <iterator>
#include <optional>

#include "ai/error.h"

namespace engine {

// to_text indexes this table by the kind's value, so it needs one text for each kind up to
// Cancelled.
static_assert(std::size(kAiErrorKindTexts) ==
              static_cast<std::size_t>(ai::AiErrorKind::Cancelled) + 1);

std::string_view to_text(ai::AiErrorKind kind) {
  return kAiErrorKindTexts[static_cast<std::size_t>(kind)];
}

namespace {

// Whether the user can fix the failure in the AI settings.
std::optional<ErrorAction> ai_hint(ai::AiErrorKind kind) {
  using ai::AiErrorKind;
  // No default, so each kind is placed by hand; the four setup kinds are the only ones with a
  // hint.
  switch (kind) {
    case AiErrorKind::NotInstalled:
    case AiErrorKind::NotSignedIn:
    case AiErrorKind::ModelUnavailable:
    case AiErrorKind::UpdateRequired:
      return ErrorAction::SetupAi;
    case AiErrorKind::RateLimited:
    case AiErrorKind::TimedOut:
    case AiErrorKind::InvalidOutput:
    case AiErrorKind::EmptyAnswer:
    case AiErrorKind::Failed:
    case AiErrorKind::Cancelled:
      break;
  }
  return std::nullopt;
}

}  // namespace

ApiError ApiError::from_ai(const ai::AiError& error) {
  // The cancelled result sets no ai_kind, so to_json writes no aiKind for it.
  if (error.kind() == ai::AiErrorKind::Cancelled) return ApiError(ErrorCode::Cancelled, "stopped");
  ApiError converted(ErrorCode::AiError, error.message(), ai_hint(error.kind()));
  converted.ai_kind = error.kind();
  return converted;
}

}  // namespace engine
