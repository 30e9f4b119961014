/*
 * One process-wide mutex, created on first use, serialises child starts.
 */
#include "platform/spawn_lock.h"

namespace platform {

std::unique_lock<std::mutex> lock_spawning() {
  static std::mutex spawning;
  return std::unique_lock(spawning);
}

}  // namespace platform
