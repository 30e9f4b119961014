#pragma once

// The page commands that the engine's command table answers. Each reads its
// arguments with the page's readers (page_args.h), in the order its
// failures are met, then runs the engine's command of the same name as the
// user in the page, never as an agent: the same read the bridge's method
// of that name runs.
#include <stop_token>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "shell/commands/command_result.h"
#include "shell/desktop_state.h"

namespace vantorium_desktop_lib::commands {

// The engine's command `name` with arguments already read, as the user.
CommandResult run_engine_command(const DesktopState& state, std::string_view name,
                                 const engine::commands::CommandArgs& args, std::stop_token stop);

CommandResult get_snapshot(const DesktopState& state, const nlohmann::json& args,
                           std::stop_token stop);
CommandResult get_board(const DesktopState& state, const nlohmann::json& args,
                        std::stop_token stop);
CommandResult get_term(const DesktopState& state, const nlohmann::json& args, std::stop_token stop);
CommandResult list_markets(const DesktopState& state, const nlohmann::json& args,
                           std::stop_token stop);
CommandResult search_store(const DesktopState& state, const nlohmann::json& args,
                           std::stop_token stop);
CommandResult check_estimate(const DesktopState& state, const nlohmann::json& args,
                             std::stop_token stop);
// Any action of the page; "mcp.install" first needs a home folder and the
// bridge executable beside the program.
CommandResult dispatch(const DesktopState& state, const nlohmann::json& args, std::stop_token stop);

}  // namespace vantorium_desktop_lib::commands
