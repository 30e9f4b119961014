#pragma once

// Files only their owner may read: a secret written for another program of
// the same user.
#include <expected>
#include <filesystem>
#include <string_view>

#include "platform/os_error.h"

namespace platform {

// Replaces the file at `path` with `content`, mode 0600. The content goes to
// a new file beside it first, which is then renamed over `path`: a reader
// sees the old content or the new, never a part, and a symbolic link at
// `path` is replaced rather than followed.
std::expected<void, OsError> write_private_file(const std::filesystem::path& path,
                                                std::string_view content);

}  // namespace platform
