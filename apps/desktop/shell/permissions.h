#pragma once

// The page's command permissions: the main window's packaged page may call
// exactly the page commands of the command registry (engine/commands/
// command_table.h, the rows the page reaches). Nothing else may call
// anything.
#include <string_view>

#include "webview/page_call.h"

namespace vantorium_desktop_lib {

// True when `caller` is the packaged page of the window "main" and
// `command` is a page command of the registry (matched byte for byte).
bool command_permitted(std::string_view command, const webview::Caller& caller);

}  // namespace vantorium_desktop_lib
