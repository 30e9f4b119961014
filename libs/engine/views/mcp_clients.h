#pragma once

// The MCP clients read: for each AI client, whether it is on this computer,
// whether its configuration registers the bridge, and whether that entry
// points somewhere else than this program's bridge.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ai/agent_env.h"
#include "engine/api/mcp_client_status.h"

namespace engine::views {

using api::McpClientStatus;

// One entry per client in wire order; none without a home folder. Claude
// Code, Codex and OpenCode are AI agents the AI settings list too: they are
// on this computer when the agents' own discovery finds their program with
// `agents` (PATH, then the installer folders), so both settings tabs find
// the same program; the other clients when their folder or file is there.
// Never fails: an unreadable file is a problem of its client, a malformed
// one means false.
std::vector<McpClientStatus> mcp_clients(const std::optional<std::filesystem::path>& home,
                                         const std::optional<std::filesystem::path>& bridge,
                                         const ai::AgentEnv& agents);

// The reply: an array of {id, name, detected, installed, stale, problem?},
// in that key order.
std::string mcp_clients_json(const std::vector<McpClientStatus>& clients);

}  // namespace engine::views
