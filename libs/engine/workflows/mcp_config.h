#pragma once

// Where each AI client keeps its MCP configuration, and the rules both
// writers of the bridge's entry share: the JSON layout, the reading of
// another program's file, its backup and its one-step replacement (Codex's
// TOML is codex_config.h's).
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/api/action_enums.h"
#include "engine/base/api_error.h"
#include "quor-core/clock.h"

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

// Why a configuration file could not be read: the system's error number
// (0 when the bytes themselves were refused) and its text.
struct ConfigReadError {
  int code = 0;
  std::string text;
};

// The file's text; nullopt when it does not exist. Never throws: a folder,
// a device, a file past the size bound, a read failure or bytes that are
// not UTF-8 give the error instead.
std::expected<std::optional<std::string>, ConfigReadError> read_config_text(
    const std::filesystem::path& path);

// The sentence the MCP clients list shows for a configuration it cannot
// use: a folder where the file belongs, or a file that cannot be read.
std::string unreadable_config_problem(const std::filesystem::path& path,
                                      const ConfigReadError& error);

// Where a configuration path leads: a symbolic link's target (fully
// resolved when possible, else its stored target), else the path itself.
// Fails with internal "cannot resolve {}: {}".
std::expected<std::filesystem::path, ApiError> resolve_config_path(
    const std::filesystem::path& path);

// Writes `text`, the file's content before a change, to a new file beside
// `file`: its name followed by ".vantorium-backup-" and the time on `clock`
// in seconds (when taken, further "-", the process id, "-" and the time in
// nanoseconds), mode 0600, flushed to the disk. The error is the system's
// text.
std::expected<void, std::string> back_up_config_file(const std::filesystem::path& file,
                                                     std::string_view text,
                                                     const quor_core::Clock& clock);

// Writes `content` to a temporary file beside `target`, flushes it to the
// disk and renames it onto `target`, so the file is replaced in one step and
// a crash never leaves it cut short. The user's file keeps its mode; a new
// one is made 0600, as the user's umask would at most allow. The temporary
// file is removed when anything fails; the error is the system's text.
std::expected<void, std::string> replace_config_file(const std::filesystem::path& target,
                                                     std::string_view content,
                                                     const quor_core::Clock& clock);

}  // namespace engine::workflows
