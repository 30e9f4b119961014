#pragma once

// The page's popularity settings read where each popularity source stands:
// the same report the bridge's method of that name gives.
#include <stop_token>

#include <nlohmann/json_fwd.hpp>

#include "shell/commands/command_result.h"
#include "shell/desktop_state.h"

namespace vantorium_desktop_lib::commands {

// No arguments; whatever the page sends is ignored.
CommandResult popularity_status(const DesktopState& state, const nlohmann::json& args,
                                std::stop_token stop);

}  // namespace vantorium_desktop_lib::commands
