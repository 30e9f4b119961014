#pragma once

// The socket address of a socket file.
#include <sys/un.h>

#include <expected>
#include <filesystem>

#include "platform/os_error.h"

namespace platform {

// ENAMETOOLONG when the path does not fit sun_path with its terminating zero.
std::expected<sockaddr_un, OsError> unix_address(const std::filesystem::path& path);

}  // namespace platform
