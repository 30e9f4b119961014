#pragma once

// The page command reveal_path: shows an exported file in the file
// manager, and nothing outside the data folder's exports folder.
#include <expected>
#include <filesystem>
#include <stop_token>
#include <string_view>

#include "engine/base/api_error.h"
#include "engine/commands/command_args.h"
#include "shell/commands/command_result.h"
#include "shell/desktop_state.h"

namespace vantorium_desktop_lib::commands {

// The canonical form of `path` (links followed) when it is the exports
// folder of `data_dir` or lies inside it, compared by whole components;
// otherwise invalid_input "only exported files can be revealed", also
// when either does not exist.
std::expected<std::filesystem::path, engine::ApiError> exported_file(
    const std::filesystem::path& data_dir, std::string_view path);

CommandResult reveal_path(const DesktopState& state, const engine::commands::CommandArgs& args,
                          std::stop_token stop);

}  // namespace vantorium_desktop_lib::commands
