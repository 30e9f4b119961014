#pragma once

// The MCP clients read: for each AI client, whether it is on this computer,
// whether its configuration registers the bridge, and whether that entry
// points somewhere else than this program's bridge.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/api/action_enums.h"

namespace engine::views {

struct McpClientStatus {
  api::McpClientId id;
  bool detected = false;
  bool installed = false;
  bool stale = false;
  // Why the bridge cannot be added to this client as things stand (its
  // configuration path is a folder, or the file cannot be read).
  std::optional<std::string> problem = std::nullopt;
};

// One entry per client in wire order; none without a home folder. Never
// fails: an unreadable file is a problem of its client, a malformed one
// means false.
std::vector<McpClientStatus> mcp_clients(const std::optional<std::filesystem::path>& home,
                                         const std::optional<std::filesystem::path>& bridge);

// The reply: an array of {id, name, detected, installed, stale, problem?},
// in that key order.
std::string mcp_clients_json(const std::vector<McpClientStatus>& clients);

}  // namespace engine::views
