#pragma once

// The desktop's own "mcp.install": the bridge beside the program registered
// in one AI client, by its tool when it has one, else in its file. On
// success the page hears "state://changed".
#include <expected>

#include "engine/api/action_enums.h"
#include "engine/base/api_error.h"
#include "shell/desktop_state.h"

namespace vantorium_desktop_lib::mcp_install {

std::expected<void, engine::ApiError> install_from_shell(const DesktopState& state,
                                                         engine::api::McpClientId client);

}  // namespace vantorium_desktop_lib::mcp_install
