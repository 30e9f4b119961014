/*
 * Fills a buffer from getrandom in a loop, because one call may return fewer bytes than asked or
 * be interrupted.
 */
#include "platform/random.h"

#include <sys/random.h>

#include <cerrno>

namespace platform {

std::expected<void, OsError> fill_random(std::span<std::uint8_t> bytes) {
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      // An interrupted call is simply tried again.
      if (errno == EINTR) continue;
      return std::unexpected(OsError::last());
    }
    filled += static_cast<std::size_t>(got);
  }
  return {};
}

}  // namespace platform
