/*
 * Takes an exclusive flock on a file without waiting, keeping the open descriptor inside the
 * returned FileLock.
 */
#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

namespace platform {

std::expected<FileLock, OsError> FileLock::try_lock(const std::filesystem::path& path) {
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (!fd) return std::unexpected(OsError::last());
  // A signal interrupting the call retries it; any other error is returned.
  while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EINTR) return std::unexpected(OsError::last());
  }
  return FileLock(std::move(fd));
}

bool held_elsewhere(const OsError& error) {
  return error.code == EWOULDBLOCK;
}

}  // namespace platform
