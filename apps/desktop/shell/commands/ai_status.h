#pragma once

// The page command ai_status: the AI status report, the same JSON array
// the bridge method of that name answers. Takes no arguments.
#include <stop_token>

#include <nlohmann/json_fwd.hpp>

#include "shell/commands/command_result.h"
#include "shell/desktop_state.h"

namespace vantorium_desktop_lib::commands {

CommandResult ai_status(const DesktopState& state, const nlohmann::json& args,
                        std::stop_token stop);

}  // namespace vantorium_desktop_lib::commands
