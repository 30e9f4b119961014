/*
 * Writes the content to a private temporary file beside the target, renames it over the target,
 * and removes the temporary file on any failure.
 */
#include "platform/private_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/unique_fd.h"
#include "platform/write_all.h"

namespace platform {

std::expected<void, OsError> write_private_file(const std::filesystem::path& path,
                                                std::string_view content) {
  // mkostemp creates the file with mode 0600 under a name nobody else holds.
  std::string temp = path.string() + ".XXXXXX";
  UniqueFd fd(mkostemp(temp.data(), O_CLOEXEC));
  if (!fd) return std::unexpected(OsError::last());
  auto written = write_all(fd.get(), content);
  if (written && ::rename(temp.c_str(), path.c_str()) == 0) return {};
  // If writing succeeded, rename failed and its cause is in errno; otherwise write_all's error is
  // kept. Either way it is read before unlink can change errno.
  const OsError error = written ? OsError::last() : written.error();
  ::unlink(temp.c_str());
  return std::unexpected(error);
}

}  // namespace platform
