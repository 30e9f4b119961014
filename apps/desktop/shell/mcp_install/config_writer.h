#pragma once

// The shell's writer of the bridge's entry into an AI client's
// configuration file. Unlike the engine's, its entry tells the bridge the
// data folder, and it writes carefully: through links to their target, with
// a backup of the old file beside it, and by renaming a finished temporary
// file onto the target, so the user's file is never left half written.
#include <expected>
#include <filesystem>
#include <string>

#include "engine/api/action_enums.h"
#include "engine/base/api_error.h"
#include "quor-core/clock.h"

namespace vantorium_desktop_lib::mcp_install {

struct McpInstallRequest {
  std::filesystem::path home;
  std::filesystem::path bridge;
  std::filesystem::path data_dir;
  engine::api::McpClientId client;
  const quor_core::Clock& clock;  // names the backup and the temporary file
};

std::filesystem::path mcp_client_config_path(const std::filesystem::path& home,
                                             engine::api::McpClientId client);

std::expected<void, engine::ApiError> write_mcp_client_config(const McpInstallRequest& request,
                                                              const std::filesystem::path& config);

}  // namespace vantorium_desktop_lib::mcp_install
