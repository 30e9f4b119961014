#pragma once

// The developer-console clients' failures at the command boundary, each
// with the client error's own text: a missing resource is "not_found", a
// rate limit "rate_limited", a console that could not be reached (offline,
// refused, timed out) "network_error", refused or insufficient credentials
// "console_error" with the hint replace_key, anything else "console_error".
#include "console-apple/error.h"
#include "console-google/error.h"
#include "engine/base/api_error.h"

namespace engine {

ApiError map_apple_console_error(const console_apple::AppleConsoleError& error);
ApiError map_google_console_error(const console_google::GoogleConsoleError& error);

}  // namespace engine
