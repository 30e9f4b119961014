#pragma once

// The page command app_info: the program's version, data folder, service
// URL, bridge executable (null when none lies beside the program) and
// platform, as {"version", "dataDir", "serverUrl", "mcpBinary",
// "platform"}.
#include <stop_token>
#include <string_view>

#include "engine/commands/command_args.h"
#include "shell/commands/command_result.h"
#include "shell/desktop_state.h"

namespace vantorium_desktop_lib::commands {

// The operating system and processor this program was built for, as
// "<os>-<architecture>", for example "linux-x86_64".
std::string_view build_platform();

CommandResult app_info(const DesktopState& state, const engine::commands::CommandArgs& args,
                       std::stop_token stop);

}  // namespace vantorium_desktop_lib::commands
