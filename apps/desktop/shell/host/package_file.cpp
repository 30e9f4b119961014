#include "shell/host/package_file.h"

#include <system_error>

namespace vantorium_desktop_lib {

PackageFile& PackageFile::operator=(PackageFile&& other) noexcept {
  if (this != &other) {
    remove();
    path_ = std::exchange(other.path_, {});
    fd_ = std::move(other.fd_);
  }
  return *this;
}

void PackageFile::keep() {
  fd_.reset();
  path_.clear();
}

void PackageFile::remove() {
  fd_.reset();
  if (path_.empty()) return;
  std::error_code ignored;  // nothing more to do about a file that will not go
  std::filesystem::remove(path_, ignored);
  path_.clear();
}

}  // namespace vantorium_desktop_lib
