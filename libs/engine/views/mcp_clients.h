#pragma once

// The MCP clients read: for each AI client, whether it is on this computer,
// whether its configuration registers the bridge, and whether that entry
// points somewhere else than this program's bridge.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/api/mcp_client_status.h"

namespace engine::views {

using api::McpClientStatus;

// One entry per client in wire order; none without a home folder. Never
// fails: an unreadable file is a problem of its client, a malformed one
// means false.
std::vector<McpClientStatus> mcp_clients(const std::optional<std::filesystem::path>& home,
                                         const std::optional<std::filesystem::path>& bridge);

// The reply: an array of {id, name, detected, installed, stale, problem?},
// in that key order.
std::string mcp_clients_json(const std::vector<McpClientStatus>& clients);

}  // namespace engine::views
