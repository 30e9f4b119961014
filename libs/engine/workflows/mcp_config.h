#pragma once

// Where each AI client keeps its MCP configuration, and the text rules both
// writers of the bridge's entry share: the JSON layout, the Codex tables and
// the one-step replacement of another program's file.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/api/action_enums.h"
#include "engine/base/api_error.h"

namespace engine::workflows {

// The name the bridge is registered under in every client.
inline constexpr std::string_view kMcpServerName = "vantorium";

enum class McpConfigFormat : std::uint8_t {
  McpServersJson,  // servers under "mcpServers"
  OpenCodeJson,    // servers under "mcp"
  CodexToml,       // one "[mcp_servers.NAME]" table per server
};

struct McpClientInfo {
  api::McpClientId id;
  std::string_view name;      // shown to the user
  std::string_view log_name;  // in log fields
  std::string_view folder;    // below the home folder; present when the client is installed
  std::string_view file;      // below the home folder
  McpConfigFormat format;
};

// The six clients in their wire order.
std::span<const McpClientInfo> mcp_client_table();
const McpClientInfo& mcp_client_info(api::McpClientId client);

struct McpClientConfigLocation {
  std::filesystem::path client_folder;
  std::filesystem::path config_file;
  McpConfigFormat format;
};

// Touches no file.
McpClientConfigLocation mcp_client_config_location(const std::filesystem::path& home,
                                                   api::McpClientId client);

// A path as UTF-8 text for configuration entries and messages; bytes that
// are not UTF-8 read as U+FFFD.
std::string path_text(const std::filesystem::path& path);

// The servers member of a JSON format: "mcpServers" or "mcp".
std::string_view mcp_servers_key(McpConfigFormat format);

// Two-space indentation, members in ascending byte order at every level.
std::string mcp_json_text(const nlohmann::json& root);

// A configuration's JSON, parsed with the system's error texts ("expected
// value at line 1 column 1"); blank text is an empty object.
std::expected<nlohmann::json, std::string> parse_config_json(std::string_view text);

// A TOML basic string: backslashes doubled, quotes escaped, in quotes.
std::string toml_quote(std::string_view text);

// The lines of `text`: split at line feeds, a carriage return before one
// dropped; a last piece counts only when it is not empty.
std::vector<std::string_view> config_lines(std::string_view text);

// `text` without Unicode white space at its end.
std::string_view trim_end(std::string_view text);

struct TomlSections {
  std::string kept;     // every other table, each line ended by a line feed
  std::string removed;  // the server's table and its sub-tables
};

// A header is a line that, trimmed, begins with "["; the server's tables
// run from "[mcp_servers.vantorium]" or "[mcp_servers.vantorium.…" to the
// next other header.
TomlSections remove_toml_mcp_section(std::string_view text);

// The file's text; nullopt when it does not exist. Other failures, and
// bytes that are not UTF-8, give the system's (or the reader's) text.
std::expected<std::optional<std::string>, std::string> read_config_text(
    const std::filesystem::path& path);

// Where a configuration path leads: a symbolic link's target (fully
// resolved when possible, else its stored target), else the path itself.
// Fails with internal "cannot resolve {}: {}".
std::expected<std::filesystem::path, ApiError> resolve_config_path(
    const std::filesystem::path& path);

// Writes `content` to a temporary file beside `target`, flushes it to the
// disk and renames it onto `target`, so the file is replaced in one step and
// a crash never leaves it cut short. The temporary file is removed when
// anything fails; the error is the system's text.
std::expected<void, std::string> replace_config_file(const std::filesystem::path& target,
                                                     std::string_view content);

}  // namespace engine::workflows
