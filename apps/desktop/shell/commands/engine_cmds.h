#pragma once

// The page commands that the engine answers: the engine's command of the
// registry row, run as the user in the page, never as an agent, with the
// arguments the page's readers took from the call (page_args.h): the same
// operation the bridge's method of that name runs.
#include <stop_token>

#include "engine/commands/command_args.h"
#include "engine/commands/command_table.h"
#include "shell/commands/command_result.h"
#include "shell/desktop_state.h"

namespace vantorium_desktop_lib::commands {

// An action of the page goes to the engine like any other command, but for
// "mcp.install", which the shell completes itself.
CommandResult run_engine_command(const DesktopState& state,
                                 const engine::commands::Command& command,
                                 const engine::commands::CommandArgs& args, std::stop_token stop);

}  // namespace vantorium_desktop_lib::commands
