/*
 * Reports, for each entry of the MCP client table under a home folder, whether the client is
 * present, whether its configuration registers the vantorium server, and whether the registered
 * command is stale. client_status finds the configuration's location and reads its text. It parses
 * the text as TOML for Codex and as JSON otherwise, then compares the registered command's path
 * with the bridge. mcp_clients_json dumps the statuses as an array in the same order.
 */
#include "engine/views/mcp_clients.h"

#include <system_error>

#include <nlohmann/json.hpp>

#include "ai/discovery.h"
#include "engine/workflows/codex_config.h"
#include "engine/workflows/mcp_config.h"

namespace engine::views {
namespace {

// The error_code overload keeps a permission or I/O error from throwing; such a path counts as
// absent.
bool path_exists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

std::optional<std::string> json_command(const nlohmann::json& root,
                                        workflows::McpConfigFormat format) {
  // OpenCode holds the command as an array, so its first element is read; the other JSON formats
  // hold one string.
  const nlohmann::json::json_pointer pointer(format == workflows::McpConfigFormat::OpenCodeJson
                                                 ? "/mcp/vantorium/command/0"
                                                 : "/mcpServers/vantorium/command");
  // contains checks the whole pointer first, so at() is only reached for a present key; a command
  // that is not a string yields none.
  if (!root.contains(pointer)) return std::nullopt;
  const nlohmann::json& command = root.at(pointer);
  if (!command.is_string()) return std::nullopt;
  return command.get<std::string>();
}

// Both paths compared lexically, ignoring repeated separators and ".".
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) {
  // The comparison makes no file-system access, so a symlink and its target still compare unequal.
  return a.lexically_normal() == b.lexically_normal();
}

// The AI agent whose program the client is, for the clients the AI
// settings list as well.
std::optional<ai::AiProviderId> agent_of(api::McpClientId client) {
  switch (client) {
    case api::McpClientId::ClaudeCode:
      return ai::AiProviderId::ClaudeCode;
    case api::McpClientId::Codex:
      return ai::AiProviderId::Codex;
    case api::McpClientId::Opencode:
      return ai::AiProviderId::OpenCode;
    case api::McpClientId::Cursor:
    case api::McpClientId::ClaudeDesktop:
    case api::McpClientId::Windsurf:
      break;
  }
  return std::nullopt;
}

bool client_detected(const workflows::McpClientInfo& info,
                     const workflows::McpClientConfigLocation& location,
                     const ai::AgentEnv& agents) {
  // Agent clients are judged by discovery alone, so a leftover folder of theirs does not count.
  if (const auto agent = agent_of(info.id)) {
    return !ai::discover_installations(agents, *agent).empty();
  }
  // Either the client's folder or its config file is enough.
  return path_exists(location.client_folder) || path_exists(location.config_file);
}

McpClientStatus client_status(const std::filesystem::path& home,
                              const workflows::McpClientInfo& info,
                              const std::optional<std::filesystem::path>& bridge,
                              const ai::AgentEnv& agents) {
  const workflows::McpClientConfigLocation location =
      workflows::mcp_client_config_location(home, info.id);
  McpClientStatus status{.id = info.id, .name = info.name};
  status.detected = client_detected(info, location, agents);
  auto read = workflows::read_config_text(location.config_file);
  // A read error returns at once with the problem set; detected is already filled.
  if (!read) {
    status.problem = workflows::unreadable_config_problem(location.config_file, read.error());
    return status;
  }
  // A missing file returns with only detected filled; installed and stale keep their defaults.
  if (!*read) return status;
  const std::string& text = **read;

  std::optional<std::string> command;
  if (location.format == workflows::McpConfigFormat::CodexToml) {
    // codex_registration reads Codex's TOML and gives both the install flag and the command.
    workflows::CodexRegistration registration = workflows::codex_registration(text);
    status.installed = registration.installed;
    command = std::move(registration.command);
  } else {
    // Text that does not parse counts as an empty object.
    const nlohmann::json root =
        workflows::parse_config_json(text).value_or(nlohmann::json::object());
    const std::string pointer =
        "/" + std::string(workflows::mcp_servers_key(location.format)) + "/vantorium";
    // Installed needs only the server's key to be present; the command is read only in that case.
    status.installed = root.contains(nlohmann::json::json_pointer(pointer));
    if (status.installed) command = json_command(root, location.format);
  }
  // Without a string command the entry is never judged stale.
  if (!command) return status;
  const std::filesystem::path registered(*command);
  // A command path that does not exist is stale even without a known bridge. An existing one is
  // stale only when a bridge is given and differs lexically.
  if (!path_exists(registered)) {
    status.stale = true;
  } else if (bridge) {
    status.stale = !same_path(registered, *bridge);
  }
  return status;
}

}  // namespace

std::vector<McpClientStatus> mcp_clients(const std::optional<std::filesystem::path>& home,
                                         const std::optional<std::filesystem::path>& bridge,
                                         const ai::AgentEnv& agents) {
  std::vector<McpClientStatus> clients;
  // Without a home folder no config location can be built, so the list is empty instead of an
  // error.
  if (!home) return clients;
  for (const workflows::McpClientInfo& info : workflows::mcp_client_table()) {
    clients.push_back(client_status(*home, info, bridge, agents));
  }
  return clients;
}

std::string mcp_clients_json(const std::vector<McpClientStatus>& clients) {
  // ordered_json keeps each status's keys in to_value's order, and an empty input dumps as [].
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const McpClientStatus& client : clients) {
    list.push_back(api::to_value(client));
  }
  return list.dump();
}

}  // namespace engine::views
