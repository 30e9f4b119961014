#pragma once

// The engine's arms for "mcp.install" and "mcp.uninstall": the bridge's
// entry written into, or taken out of, one AI client's configuration file.
// No client's command-line tool is run here (the desktop shell does that
// for its own install).
#include <expected>
#include <filesystem>
#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/api/action_enums.h"
#include "engine/base/api_error.h"
#include "quor-core/clock.h"

namespace engine::workflows {

// unsupported "home directory unknown" when there is none.
std::expected<std::filesystem::path, ApiError> require_home_dir(
    const std::optional<std::filesystem::path>& home);

// unsupported "the MCP bridge binary is not bundled in this build".
std::expected<std::filesystem::path, ApiError> require_mcp_bridge_path(
    const std::optional<std::filesystem::path>& bridge);

// Sets the member "vantorium" of root[key] to `entry`, keeping every other
// member. `wording` is "client config" or "the client config", as the
// writer's messages say it.
std::expected<nlohmann::json, ApiError> upsert_json_mcp_entry(nlohmann::json root,
                                                              std::string_view key,
                                                              nlohmann::json entry,
                                                              std::string_view wording);

std::expected<void, ApiError> install_mcp_client_entry(const std::filesystem::path& home,
                                                       api::McpClientId client,
                                                       const std::filesystem::path& bridge,
                                                       const quor_core::Clock& clock);

// A missing or unreadable file is nothing to do; so is a JSON file that
// does not parse, which stays untouched.
std::expected<void, ApiError> uninstall_mcp_client_entry(const std::filesystem::path& home,
                                                         api::McpClientId client,
                                                         const quor_core::Clock& clock);

}  // namespace engine::workflows
