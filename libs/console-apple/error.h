#pragma once

// The one error of the App Store Connect client: the consoles' error in
// App Store Connect's words. Its message is the text users read (the engine
// carries it into the command error).
#include <string_view>

#include "auth/console_error.h"

namespace console_apple {

// What a 403 answer always adds.
inline constexpr std::string_view kForbiddenHint =
    "The API key lacks permission. Use a key with the App Manager (or Admin) role.";

inline constexpr auth::ConsoleWords kAppStoreConnectWords{
    .console = "App Store Connect",
    .invalid_credentials = "invalid App Store Connect credentials",
    .sign_in = "App Store Connect sign-in",
    .unauthorized =
        "App Store Connect rejected the API key (401). Check issuer ID, key ID and "
        "that the key is not revoked.",
    .signed_thing = "token",
};

using AppleConsoleError = auth::NamedConsoleError<kAppStoreConnectWords>;

}  // namespace console_apple
