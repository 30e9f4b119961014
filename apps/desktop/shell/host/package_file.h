#pragma once

// A downloaded update package in a file of its own beside the program it
// is to replace, open for reading and writing. The file is removed when
// this object ends unless it was moved into place: a failed, refused or
// stopped download, or a failed installation, leaves nothing behind.
#include <filesystem>
#include <utility>

#include "platform/unique_fd.h"

namespace vantorium_desktop_lib {

class PackageFile {
 public:
  PackageFile() = default;  // no file at all (a test's updater)
  PackageFile(std::filesystem::path path, platform::UniqueFd fd)
      : path_(std::move(path)), fd_(std::move(fd)) {}
  PackageFile(PackageFile&& other) noexcept
      : path_(std::exchange(other.path_, {})), fd_(std::move(other.fd_)) {}
  PackageFile& operator=(PackageFile&& other) noexcept;
  PackageFile(const PackageFile&) = delete;
  PackageFile& operator=(const PackageFile&) = delete;
  ~PackageFile() { remove(); }

  const std::filesystem::path& path() const { return path_; }
  int fd() const { return fd_.get(); }

  // The file now lies elsewhere (renamed into place): it is closed and kept.
  void keep();

 private:
  void remove();

  std::filesystem::path path_;  // empty when there is nothing to remove
  platform::UniqueFd fd_;
};

}  // namespace vantorium_desktop_lib
