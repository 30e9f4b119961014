#pragma once

// The one error of the Google Play and Play Console reports clients: the
// consoles' error in Google Play's words. Its message is the text users
// read (the engine carries it into the command error).
#include "auth/console_error.h"

namespace console_google {

inline constexpr auth::ConsoleWords kGooglePlayWords{
    .console = "Google Play",
    .invalid_credentials = "invalid service account credentials",
    .sign_in = "Google sign-in",
    .unauthorized = "Google Play rejected the access token (401)",
    .signed_thing = "assertion",
};

using GoogleConsoleError = auth::NamedConsoleError<kGooglePlayWords>;

}  // namespace console_google
