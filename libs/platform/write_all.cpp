/*
 * Calls write until the whole view is taken, dropping each written prefix and retrying after
 * EINTR; any other error stops it with that errno.
 */
#include "platform/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace platform {

std::expected<void, OsError> write_all(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t wrote = ::write(fd, content.data(), content.size());
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(OsError::last());
    }
    content.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return {};
}

}  // namespace platform
