/*
 * Creates the folder with mode 0700, then checks that it is a folder and strips any group or other
 * bits that an existing one had.
 */
#include "platform/private_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

namespace platform {

std::expected<void, OsError> make_private_folder(const std::filesystem::path& folder) {
  if (const auto parent = folder.parent_path(); !parent.empty()) {
    std::error_code error;
    // Parents get the umask's usual mode; only the last folder is made private.
    std::filesystem::create_directories(parent, error);
    if (error) return std::unexpected(OsError{error.value()});
  }
  // mkdir's mode passes through the umask, which may only take bits away.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    return std::unexpected(OsError::last());
  }
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return std::unexpected(OsError::last());
  if (!S_ISDIR(info.st_mode)) return std::unexpected(OsError{ENOTDIR});
  // For example, mode 0755 masked by 0077 leaves 0055, so it is changed to 0700; 0700 or 0500
  // masks to 0 and chmod is skipped.
  if ((info.st_mode & 0077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
    return std::unexpected(OsError::last());
  }
  return {};
}

}  // namespace platform
