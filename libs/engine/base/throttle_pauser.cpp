/*
 * The Cancelled error with message "stopped", for a user-stopped job.
 */
#include "engine/base/throttle_pauser.h"

namespace engine {

ApiError cancelled_error() {
  return ApiError(ErrorCode::Cancelled, "stopped");
}

}  // namespace engine
