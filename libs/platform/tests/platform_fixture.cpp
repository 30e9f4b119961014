/*
 * Reads permission bits with lstat, so a link's own mode is seen; failure gives 0.
 */
#include "libs/platform/tests/platform_fixture.h"

#include <sys/stat.h>

namespace platform::testing {

unsigned mode_of(const std::filesystem::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

}  // namespace platform::testing
