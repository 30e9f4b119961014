#pragma once

// Who listens on a local TCP port, from the kernel's socket tables
// (/proc/net/tcp and /proc/net/tcp6). Any user of the computer may listen
// on a free port above 1023; a program that talks to a local server on a
// fixed port asks this before it sends that server anything of the user's.
#include <sys/types.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/os_error.h"

namespace platform {

// The owners of the sockets in `table` (the text of a tcp or tcp6 table)
// that listen on `port` and would take a connection to 127.0.0.1: bound to
// 127.0.0.1 or to every address (IPv4 "0.0.0.0", IPv6 "::" or
// "::ffff:127.0.0.1"). Lines that do not read as socket lines are skipped.
std::vector<uid_t> loopback_listener_owners_in(std::string_view table, std::uint16_t port);

// The same over both tables in `tables_dir` ("/proc/net" in the product).
// Fails when neither table can be read.
std::expected<std::vector<uid_t>, OsError> loopback_listener_owners(
    std::uint16_t port, const std::filesystem::path& tables_dir = "/proc/net");

}  // namespace platform
