#pragma once

// What a page command answers: a JSON value or JSON text written before
// (engine::JsonText), or the error the page's promise is rejected with.
#include <stop_token>

#include "engine/commands/command_args.h"
#include "engine/commands/command_table.h"
#include "shell/desktop_state.h"

namespace vantorium_desktop_lib {

using CommandResult = engine::commands::CommandReply;

// The body of a host command, given the arguments the page sent, read by
// the kinds the command's row gives them (page_args.h).
using CommandBody = CommandResult (*)(const DesktopState& state,
                                      const engine::commands::CommandArgs& args,
                                      std::stop_token stop);

}  // namespace vantorium_desktop_lib
