#pragma once

// The MCP clients read: for each AI client, whether it is on this computer,
// whether its configuration registers the bridge, and whether that entry
// points somewhere else than this program's bridge.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/api/action_enums.h"

namespace engine::workflows {

struct McpClientStatus {
  api::McpClientId id;
  bool detected = false;
  bool installed = false;
  bool stale = false;
};

// One entry per client in wire order; none without a home folder. Never
// fails: unreadable or malformed files only mean false.
std::vector<McpClientStatus> mcp_clients(const std::optional<std::filesystem::path>& home,
                                         const std::optional<std::filesystem::path>& bridge);

// The command registered in a Codex configuration's server table: the
// value of its first "command =" line, quotes and doubled backslashes undone.
std::optional<std::string> codex_registered_command(std::string_view removed_tables);

// The reply: an array of {id, name, detected, installed, stale}, in that key order.
std::string mcp_clients_json(const std::vector<McpClientStatus>& clients);

}  // namespace engine::workflows
