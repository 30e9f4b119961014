/*
 * A command is allowed only from the packaged local page in the main window, and only when the
 * registry lists it as a page command.
 */
#include "shell/permissions.h"

#include "engine/commands/command_table.h"
#include "shell/manifest.h"

namespace vantorium_desktop_lib {

bool command_permitted(std::string_view command, const webview::Caller& caller) {
  return caller.local_page && caller.window_label == manifest::kMainWindow &&
         engine::commands::find_page_command(command) != nullptr;
}

}  // namespace vantorium_desktop_lib
