/*
 * Registers the Vantorium MCP bridge with the Claude Code or Codex command-line client. The
 * client's program is looked for in a list of folders, then its "mcp remove" runs, followed by
 * "mcp add" with the bridge path and VANTORIUM_DATA_DIR. When no program is found or the add
 * fails, the client's config file is written instead. Each run goes through platform::run_process
 * with the caller's deadline and an environment built from the captured agent environment.
 */
#include "shell/mcp_install/client_cli.h"

#include <ranges>
#include <system_error>

#include <fmt/format.h>

#include "ai/agent_env.h"
#include "engine/workflows/mcp_config.h"
#include "platform/process_run.h"
#include "quor-core/log.h"
#include "quor-core/text/utf8.h"

namespace vantorium_desktop_lib::mcp_install {
namespace {

constexpr std::string_view kLogTarget = "vantorium_desktop_lib::mcp_install";

// Claude's remove uses the same "--scope user" as its add, so it removes the registration the add
// makes.
constexpr std::string_view kClaudeRemove[] = {"mcp", "remove", "--scope", "user", "vantorium"};
constexpr std::string_view kCodexRemove[] = {"mcp", "remove", "vantorium"};
constexpr McpCliSpec kClaudeCode{"claude", kClaudeRemove};
constexpr McpCliSpec kCodex{"codex", kCodexRemove};

// The data folder reaches the bridge as one "--env" value of the form "VANTORIUM_DATA_DIR=<path>".
std::string data_dir_env(const std::filesystem::path& data_dir) {
  return "VANTORIUM_DATA_DIR=" + engine::workflows::path_text(data_dir);
}

}  // namespace

const McpCliSpec& claude_code_cli() {
  return kClaudeCode;
}

const McpCliSpec& codex_cli() {
  return kCodex;
}

std::vector<std::string> claude_code_mcp_add_args(const std::filesystem::path& bridge,
                                                  const std::filesystem::path& data_dir) {
  // The bridge's path comes after "--", kept apart from the client's own options.
  return {"mcp",
          "add",
          "--scope",
          "user",
          "--transport",
          "stdio",
          "--env",
          data_dir_env(data_dir),
          "vantorium",
          "--",
          engine::workflows::path_text(bridge)};
}

std::vector<std::string> codex_mcp_add_args(const std::filesystem::path& bridge,
                                            const std::filesystem::path& data_dir) {
  return {"mcp",
          "add",
          "vantorium",
          "--env",
          data_dir_env(data_dir),
          "--",
          engine::workflows::path_text(bridge)};
}

// The search order is each PATH entry in order, then five folders below home, then
// /opt/homebrew/bin and /usr/local/bin. find_client_cli takes the first match.
std::vector<std::filesystem::path> cli_search_folders(std::optional<std::string_view> path_env,
                                                      const std::filesystem::path& home) {
  std::vector<std::filesystem::path> folders;
  if (path_env) {
    for (const auto part : std::views::split(*path_env, ':')) {
      folders.emplace_back(std::string_view(part));
    }
  }
  for (const std::string_view below :
       {".local/bin", ".claude/local", ".npm-global/bin", ".bun/bin", ".volta/bin"}) {
    folders.push_back(home / below);
  }
  folders.emplace_back("/opt/homebrew/bin");
  folders.emplace_back("/usr/local/bin");
  return folders;
}

std::optional<std::filesystem::path> find_client_cli(
    std::string_view tool, std::span<const std::filesystem::path> folders) {
  for (const std::filesystem::path& folder : folders) {
    auto candidate = folder / tool;
    std::error_code error;
    // The error_code overload skips unreadable or missing folders instead of throwing.
    // is_regular_file follows symlinks, so a link to a file also counts.
    if (std::filesystem::is_regular_file(candidate, error)) return candidate;
  }
  return std::nullopt;
}

std::expected<void, std::string> run_client_cli(const std::filesystem::path& program,
                                                std::span<const std::string> args,
                                                std::chrono::nanoseconds deadline) {
  const platform::ProcessSpec spec{
      .program = program,
      .args = {args.begin(), args.end()},
      .env = ai::child_env(ai::AgentEnv::capture(true), program, {}),
  };
  auto run = platform::run_process(spec, deadline, {});
  if (!run) {
    // Run failures become short texts. The OS-level failures pass on the OS error's message.
    switch (run.error().failure) {
      case platform::ProcessFailure::TimedOut:
        return std::unexpected(std::string("timed out"));
      case platform::ProcessFailure::Cancelled:
        return std::unexpected(std::string("cancelled"));
      case platform::ProcessFailure::OutputTooLarge:
        return std::unexpected(std::string("printed too much output"));
      case platform::ProcessFailure::NotFound:
      case platform::ProcessFailure::StartFailed:
      case platform::ProcessFailure::Io:
        return std::unexpected(run.error().os.message());
    }
  }
  // A nonzero exit fails with the client's stderr, converted lossily to UTF-8 and trimmed. That
  // text may be empty.
  if (run->code == 0) return {};
  return std::unexpected(
      std::string(quor_core::utf8::trim_white_space(quor_core::utf8::to_lossy(run->stderr_bytes))));
}

std::expected<std::string, engine::ApiError> install_mcp_bridge(
    const McpInstallRequest& request, const McpCliSpec& cli, std::span<const std::string> add_args,
    std::span<const std::filesystem::path> folders, std::chrono::nanoseconds deadline) {
  if (const auto program = find_client_cli(cli.tool, folders)) {
    const std::vector<std::string> remove_args(cli.remove_args.begin(), cli.remove_args.end());
    (void)run_client_cli(*program, remove_args, deadline);
    auto added = run_client_cli(*program, add_args, deadline);
    if (added) {
      return fmt::format("registered with `{} mcp add`", cli.tool);
    }
    // A failed add is logged and then falls through to editing the config file.
    quor_core::log::warn(kLogTarget, "CLI install failed; editing config",
                         {{"cli", std::string(cli.tool)}, {"error", added.error()}});
  }
  const auto config = mcp_client_config_path(request.home, request.client);
  // A config write failure is returned as is. There is no further fallback.
  if (auto written = write_mcp_client_config(request, config); !written) {
    return std::unexpected(std::move(written).error());
  }
  return fmt::format("updated {}", engine::workflows::path_text(config));
}

}  // namespace vantorium_desktop_lib::mcp_install
