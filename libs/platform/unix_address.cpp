/*
 * Builds the sockaddr_un for a socket file path. It refuses an empty path, and one that leaves no
 * room for the terminating zero, with ENAMETOOLONG.
 */
#include "platform/unix_address.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace platform {

std::expected<sockaddr_un, OsError> unix_address(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string& text = path.native();
  if (text.empty() || text.size() >= sizeof address.sun_path) {
    return std::unexpected(OsError{ENAMETOOLONG});
  }
  std::memcpy(address.sun_path, text.data(), text.size());
  return address;
}

}  // namespace platform
