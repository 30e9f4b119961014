/*
 * Maps a popularity error to an ApiError with its own message. The code is chosen by kind, and any
 * other kind falls back to PopularityError.
 */
#include "engine/base/api_error.h"
#include "popularity/error.h"

namespace engine {

ApiError ApiError::from_popularity(const popularity::PopularityError& error) {
  using popularity::PopularityError;
  ErrorCode code = ErrorCode::PopularityError;
  if (error.is<PopularityError::RateLimited>()) code = ErrorCode::RateLimited;
  if (error.is<PopularityError::InvalidInput>()) code = ErrorCode::InvalidInput;
  if (error.is<PopularityError::Unsupported>()) code = ErrorCode::Unsupported;
  if (error.is<PopularityError::Cancelled>()) code = ErrorCode::Cancelled;
  return ApiError(code, error.message());
}

}  // namespace engine
