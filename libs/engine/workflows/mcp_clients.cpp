/*
 * Builds the MCP clients list. For each client in mcp_client_table, client_status checks whether
 * its folder or configuration file exists and reads the configuration with read_config_text. It
 * then decides, from the TOML text or the parsed JSON, whether a "vantorium" entry is present, and
 * compares that entry's command with the bridge path to mark it stale. mcp_clients_json serialises
 * the statuses with a fixed key order. Every failure here shows only as a false flag.
 */
#include "engine/workflows/mcp_clients.h"

#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/workflows/mcp_config.h"
#include "quor-core/text/utf8.h"

namespace engine::workflows {
namespace {

bool path_exists(const std::filesystem::path& path) {
  std::error_code error;
  // The error_code overload makes a permission or other filesystem error read as absent instead of
  // throwing.
  return std::filesystem::exists(path, error);
}

std::optional<std::string> json_command(const nlohmann::json& root, McpConfigFormat format) {
  // OpenCode stores the command as an array whose first element is the program; the other JSON
  // formats store it as one string.
  const nlohmann::json::json_pointer pointer(format == McpConfigFormat::OpenCodeJson
                                                 ? "/mcp/vantorium/command/0"
                                                 : "/mcpServers/vantorium/command");
  if (!root.contains(pointer)) return std::nullopt;
  const nlohmann::json& command = root.at(pointer);
  // A command of any other type counts as no command, so the entry is never marked stale.
  if (!command.is_string()) return std::nullopt;
  return command.get<std::string>();
}

// Both paths compared lexically, ignoring repeated separators and ".".
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) {
  // The comparison is purely lexical and follows no links, so a symbolic link to the bridge counts
  // as a different path.
  return a.lexically_normal() == b.lexically_normal();
}

McpClientStatus client_status(const std::filesystem::path& home, const McpClientInfo& info,
                              const std::optional<std::filesystem::path>& bridge) {
  const McpClientConfigLocation location = mcp_client_config_location(home, info.id);
  McpClientStatus status{.id = info.id};
  // A client counts as detected if either its folder or its configuration file exists, even when
  // the file cannot be read.
  status.detected = path_exists(location.client_folder) || path_exists(location.config_file);
  auto read = read_config_text(location.config_file);
  // A missing or unreadable file leaves installed and stale false.
  if (!read || !*read) return status;
  const std::string& text = **read;

  std::optional<std::string> command;
  if (location.format == McpConfigFormat::CodexToml) {
    // Codex counts as installed by a plain substring search for the table header; the TOML is not
    // parsed.
    status.installed = text.find("[mcp_servers.vantorium]") != std::string::npos;
    if (status.installed) command = codex_registered_command(remove_toml_mcp_section(text).removed);
  } else {
    // Text that does not parse counts as an empty object.
    const nlohmann::json root = parse_config_json(text).value_or(nlohmann::json::object());
    const std::string pointer = "/" + std::string(mcp_servers_key(location.format)) + "/vantorium";
    status.installed = root.contains(nlohmann::json::json_pointer(pointer));
    if (status.installed) command = json_command(root, location.format);
  }
  if (!command) return status;
  const std::filesystem::path registered(*command);
  // A registered command that no longer exists is stale, whether or not the bridge path is known.
  if (!path_exists(registered)) {
    status.stale = true;
  } else if (bridge) {
    // When the bridge path is unknown, an existing command is not marked stale.
    status.stale = !same_path(registered, *bridge);
  }
  return status;
}

}  // namespace

std::optional<std::string> codex_registered_command(std::string_view removed_tables) {
  for (const std::string_view line : config_lines(removed_tables)) {
    std::string_view rest = quor_core::utf8::trim_white_space(line);
    if (!rest.starts_with("command")) continue;
    // 7 is the length of "command"; a key such as "commands" is then skipped because what follows
    // does not start with '='.
    rest.remove_prefix(7);
    rest = quor_core::utf8::trim_white_space(rest);
    if (!rest.starts_with('=')) continue;
    rest.remove_prefix(1);
    rest = quor_core::utf8::trim_white_space(rest);
    while (rest.starts_with('"')) rest.remove_prefix(1);
    while (rest.ends_with('"')) rest.remove_suffix(1);
    std::string value;
    for (std::size_t i = 0; i < rest.size(); ++i) {
      value += rest[i];
      // Doubled backslashes collapse to one and a lone one is kept, so C:\\tools\\b becomes
      // C:\tools\b.
      if (rest[i] == '\\' && i + 1 < rest.size() && rest[i + 1] == '\\') ++i;
    }
    return value;
  }
  return std::nullopt;
}

std::vector<McpClientStatus> mcp_clients(const std::optional<std::filesystem::path>& home,
                                         const std::optional<std::filesystem::path>& bridge) {
  std::vector<McpClientStatus> clients;
  if (!home) return clients;
  for (const McpClientInfo& info : mcp_client_table()) {
    clients.push_back(client_status(*home, info, bridge));
  }
  return clients;
}

std::string mcp_clients_json(const std::vector<McpClientStatus>& clients) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const McpClientStatus& client : clients) {
    // The id names are indexed by the enum's value, so kMcpClientIdNames must follow the enum's
    // order; ordered_json keeps the keys in the order written here.
    list.push_back({{"id", api::kMcpClientIdNames[static_cast<std::size_t>(client.id)]},
                    {"name", mcp_client_info(client.id).name},
                    {"detected", client.detected},
                    {"installed", client.installed},
                    {"stale", client.stale}});
  }
  return list.dump();
}

}  // namespace engine::workflows
