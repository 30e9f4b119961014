/*
 * Maps a popularity error to an ApiError with the same message. Rate limiting, invalid input and
 * unsupported keep matching codes; every other kind becomes PopularityError.
 */
#include "engine/api_error.h"
#include "popularity/error.h"

namespace engine {

ApiError ApiError::from_popularity(const popularity::PopularityError& error) {
  using popularity::PopularityError;
  if (error.is<PopularityError::RateLimited>()) {
    return ApiError(ErrorCode::RateLimited, error.message());
  }
  if (error.is<PopularityError::InvalidInput>()) {
    return ApiError(ErrorCode::InvalidInput, error.message());
  }
  if (error.is<PopularityError::Unsupported>()) {
    return ApiError(ErrorCode::Unsupported, error.message());
  }
  return ApiError(ErrorCode::PopularityError, error.message());
}

}  // namespace engine
