#pragma once

// What a page command answers: a JSON value or JSON text written before
// (engine::JsonText), or the error the page's promise is rejected with.
#include <stop_token>

#include <nlohmann/json_fwd.hpp>

#include "engine/commands/command_table.h"
#include "shell/desktop_state.h"

namespace vantorium_desktop_lib {

using CommandResult = engine::commands::CommandReply;
using CommandBody = CommandResult (*)(const DesktopState& state, const nlohmann::json& args,
                                      std::stop_token stop);

}  // namespace vantorium_desktop_lib
