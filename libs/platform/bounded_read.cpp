#include "platform/bounded_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/unique_fd.h"

namespace platform {

std::expected<std::string, BoundedReadError> read_file_bounded(const std::filesystem::path& path,
                                                               std::uint64_t limit) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused
  // below, and a regular file reads the same either way.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd) return std::unexpected(OsError::last());
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) return std::unexpected(OsError::last());
  if (S_ISDIR(status.st_mode)) return std::unexpected(OsError{EISDIR});
  if (!S_ISREG(status.st_mode)) return std::unexpected(OsError{EINVAL});
  const auto size = static_cast<std::uint64_t>(status.st_size);
  if (size > limit) return std::unexpected(TooLarge{size});
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(size));
  char chunk[64 * 1024];
  while (true) {
    // One byte past the bound is enough to know the file grew beyond it.
    const std::uint64_t room = limit + 1 - bytes.size();
    const ssize_t got = ::read(
        fd.get(), chunk, static_cast<std::size_t>(std::min<std::uint64_t>(sizeof chunk, room)));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::unexpected(OsError::last());
    if (got == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(got));
    if (bytes.size() > limit) return std::unexpected(TooLarge{bytes.size()});
  }
  return bytes;
}

}  // namespace platform
