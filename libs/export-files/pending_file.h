#pragma once

// A file an export is being written into: a new private file (mode 0600)
// under a random hidden name in the folder where it will stay, removed again
// unless it is kept. Keeping it gives it its final name without ever
// replacing a file: a name already taken gets a number.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/os_error.h"
#include "platform/unique_fd.h"

namespace export_files {

class PendingFile {
 public:
  static std::expected<PendingFile, platform::OsError> create(const std::filesystem::path& folder);

  PendingFile(PendingFile&& other) noexcept;
  PendingFile& operator=(PendingFile&&) = delete;
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  ~PendingFile();

  const std::filesystem::path& path() const { return path_; }
  // Open for writing at its start; closed by close_fd or the destructor.
  int fd() const { return fd_.get(); }
  // For writers that open the file by its path themselves.
  void close_fd() { fd_.reset(); }

  // Gives the file the name `name` in its folder or, when a file of that
  // name exists, the first free one of "stem (2).ext", "stem (3).ext", ...
  // The file's path from then on; it is no longer removed.
  std::expected<std::filesystem::path, platform::OsError> keep_as(std::string_view name);

 private:
  PendingFile(std::filesystem::path path, platform::UniqueFd fd)
      : path_(std::move(path)), fd_(std::move(fd)) {}

  std::filesystem::path path_;
  platform::UniqueFd fd_;
  bool kept_ = false;
};

// `name` with " (n)" before its extension: "a-board.csv" gives
// "a-board (2).csv" for 2; a name without an extension gets it at its end.
std::string numbered_name(std::string_view name, int number);

}  // namespace export_files
