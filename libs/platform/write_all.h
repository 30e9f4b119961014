#pragma once

// Writes every byte to a file descriptor, across short writes and signals.
#include <expected>
#include <string_view>

#include "platform/os_error.h"

namespace platform {

std::expected<void, OsError> write_all(int fd, std::string_view content);

}  // namespace platform
