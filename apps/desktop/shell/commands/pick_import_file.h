#pragma once

// The page command pick_import_file: the user chooses a keyword file in the
// open dialog, and the page gets its text as
// {"path", "fileName", "content"} (in this order), or null when the user
// cancelled.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <stop_token>
#include <string>

#include "engine/base/api_error.h"
#include "engine/commands/command_args.h"
#include "shell/commands/command_result.h"
#include "shell/desktop_state.h"

namespace vantorium_desktop_lib::commands {

// Larger files are refused before they are read.
inline constexpr std::uintmax_t kImportFileLimit = 20 * 1024 * 1024;

// The file's text without its leading byte-order marks, as the command's
// JSON text, with the file's canonical path (links resolved) and that
// path's last component. Fails with invalid_input: "cannot read the file: " and the
// system's text, "the file is larger than 20 MB", "the file is not UTF-8
// text".
std::expected<std::string, engine::ApiError> read_import_file(const std::filesystem::path& chosen);

CommandResult pick_import_file(const DesktopState& state, const engine::commands::CommandArgs& args,
                               std::stop_token stop);

}  // namespace vantorium_desktop_lib::commands
