/*
 * Wraps an HTTP client builder's failure as an Internal error prefixed "http client: ".
 */
#include "engine/base/http_client_error.h"

namespace engine {

ApiError internal_http_client_error(const netkit::HttpError& error) {
  return ApiError(ErrorCode::Internal, "http client: " + error.message());
}

}  // namespace engine
