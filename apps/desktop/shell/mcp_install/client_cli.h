#pragma once

// Registering the bridge through an AI client's own command-line tool
// (Claude Code's "claude", Codex's "codex"), with the configuration file
// edited directly whenever the tool is missing or fails.
#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/api_error.h"
#include "shell/mcp_install/config_writer.h"

namespace vantorium_desktop_lib::mcp_install {

inline constexpr std::chrono::seconds kClientCliDeadline{30};

struct McpCliSpec {
  std::string_view tool;  // also the executable's name
  std::span<const std::string_view> remove_args;
};

const McpCliSpec& claude_code_cli();
const McpCliSpec& codex_cli();

std::vector<std::string> claude_code_mcp_add_args(const std::filesystem::path& bridge,
                                                  const std::filesystem::path& data_dir);
std::vector<std::string> codex_mcp_add_args(const std::filesystem::path& bridge,
                                            const std::filesystem::path& data_dir);

// Where the tools are looked for, in order: the PATH entries (split at
// ":"; an empty entry is the working folder), then the usual per-user
// install folders below `home`, then /opt/homebrew/bin and /usr/local/bin.
std::vector<std::filesystem::path> cli_search_folders(std::optional<std::string_view> path_env,
                                                      const std::filesystem::path& home);

// The first regular file named `tool` in `folders` (links followed).
std::optional<std::filesystem::path> find_client_cli(
    std::string_view tool, std::span<const std::filesystem::path> folders);

// Runs the tool to its end within `deadline`, output captured. Exit code 0
// is success; otherwise the failure is its trimmed standard error,
// "timed out", or the system's text when it cannot start.
std::expected<void, std::string> run_client_cli(const std::filesystem::path& program,
                                                std::span<const std::string> args,
                                                std::chrono::nanoseconds deadline);

// Removes any earlier registration through the tool, then registers; on
// any failure of the tool edits the configuration file instead. Succeeds
// with a text telling what was done.
std::expected<std::string, engine::ApiError> install_mcp_bridge(
    const McpInstallRequest& request, const McpCliSpec& cli, std::span<const std::string> add_args,
    std::span<const std::filesystem::path> folders,
    std::chrono::nanoseconds deadline = kClientCliDeadline);

}  // namespace vantorium_desktop_lib::mcp_install
