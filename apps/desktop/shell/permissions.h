#pragma once

// The page's command permissions: each of the program's commands has an
// "allow-" and a "deny-" permission (its name with "_" turned into "-"),
// and the main window's packaged page is granted exactly the commands of
// the command table. Nothing else may call anything.
#include <string>
#include <string_view>

#include "webview/page_call.h"

namespace vantorium_desktop_lib {

// "allow-get-snapshot" for "get_snapshot" (and "deny-…" forbids it; the
// program grants by allow permissions only and denies nothing).
std::string allow_permission(std::string_view command);

// True when `caller` is the packaged page of the window "main" and
// `command` is one of the granted commands (matched byte for byte).
bool command_permitted(std::string_view command, const webview::Caller& caller);

}  // namespace vantorium_desktop_lib
