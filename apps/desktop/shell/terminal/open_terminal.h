#pragma once

// A visible terminal window that runs one of the program's own set-up
// lines (ai::provider_setup_guide) and then stays open with the user's
// shell, so the user can follow it, answer prompts and sign in. Only those
// fixed lines come here, never text from the page or an agent.
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/api_error.h"

namespace vantorium_desktop_lib::terminal {

// The terminals tried, in order: the desktop's chosen one, then the usual
// ones.
inline constexpr std::string_view kTerminals[] = {"x-terminal-emulator", "gnome-terminal",
                                                  "konsole", "xterm"};

// The arguments that make `terminal` run `line` through `sh -c`, the line
// one argument of its own.
std::vector<std::string> terminal_args(std::string_view terminal, std::string_view line);

// Starts the first terminal found on `path_env` (split at ":") and returns
// once it has started; the window is the user's from then on. Fails with
// unsupported "Could not open a terminal. Run this yourself: " + line.
std::expected<void, engine::ApiError> open_terminal_with_command(
    std::string_view line, std::optional<std::string_view> path_env);

}  // namespace vantorium_desktop_lib::terminal
