#pragma once

// The bridge's shared secret: whoever can read the token file of the data
// folder may use the engine.
#include <expected>
#include <string>
#include <string_view>

#include "platform/os_error.h"

namespace engine::ipc {

// 32 bytes from the system's secure random source as 64 lower-case hex
// characters.
std::expected<std::string, platform::OsError> new_token();

// True when `given` equals `expected` byte for byte. For texts of the same
// length every byte is compared, so the time taken does not tell where the
// first difference lies; a length difference fails at once (the length of
// the token is no secret).
bool token_matches(std::string_view given, std::string_view expected);

}  // namespace engine::ipc
