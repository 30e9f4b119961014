#pragma once

// Bytes from the kernel's cryptographically secure random source.
#include <cstdint>
#include <expected>
#include <span>

#include "platform/os_error.h"

namespace platform {

// Fills `bytes` from getrandom; waits only while the kernel's pool is not
// yet initialised (early boot).
std::expected<void, OsError> fill_random(std::span<std::uint8_t> bytes);

}  // namespace platform
