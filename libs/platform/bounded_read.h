#pragma once

// Reading a whole file that must stay small: the size is checked before
// anything is read, and the reading stops one byte past the bound, so a
// file that grows meanwhile never fills memory.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <variant>

#include "platform/os_error.h"

namespace platform {

// The file is larger than the bound; `size` is what it was found to hold.
struct TooLarge {
  std::uint64_t size = 0;
  friend bool operator==(const TooLarge&, const TooLarge&) = default;
};

using BoundedReadError = std::variant<OsError, TooLarge>;

// The bytes of the regular file at `path` (links followed), at most
// `limit` of them. A folder fails with EISDIR, any other non-regular file
// with EINVAL.
std::expected<std::string, BoundedReadError> read_file_bounded(const std::filesystem::path& path,
                                                               std::uint64_t limit);

}  // namespace platform
