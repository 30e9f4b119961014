/*
 * Defines cancelled_error, which builds an ApiError from two fixed strings on each call.
 */
#include "engine/throttle_pauser.h"

namespace engine {

ApiError cancelled_error() {
  return ApiError("cancelled", "stopped");
}

}  // namespace engine
