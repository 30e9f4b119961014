/*
 * Carries out an MCP install requested from the shell for one client. It needs a known home folder
 * and a bundled bridge, then builds one McpInstallRequest that both install paths share. Claude
 * Code and Codex go through their command-line tool with that tool's own add arguments; every
 * other client has its configuration file written directly. On success it logs the client and the
 * outcome text and tells the page the state changed.
 */
#include "shell/mcp_install/shell_install.h"

#include "engine/core/engine_event.h"
#include "engine/workflows/mcp_config.h"
#include "quor-core/env.h"
#include "quor-core/log.h"
#include "quor-core/text/utf8.h"
#include "shell/bootstrap.h"
#include "shell/events.h"
#include "shell/mcp_install/client_cli.h"

namespace vantorium_desktop_lib::mcp_install {

std::expected<void, engine::ApiError> install_from_shell(const DesktopState& state,
                                                         engine::api::McpClientId client) {
  using engine::api::McpClientId;
  const auto& home = state.engine().config().home_dir;
  // Without a home folder neither the tool search folders nor the config path can be formed.
  if (!home) {
    return std::unexpected(
        engine::ApiError(engine::ErrorCode::Unsupported, "home directory unknown"));
  }
  const auto bridge = locate_mcp_bridge();
  if (!bridge) {
    return std::unexpected(
        engine::ApiError(engine::ErrorCode::Unsupported,
                         "the MCP bridge (vantorium-mcp) is not bundled in this build"));
  }
  const McpInstallRequest request{.home = *home,
                                  .bridge = *bridge,
                                  .data_dir = state.config.data_dir,
                                  .client = client,
                                  .clock = state.engine().clock()};
  std::expected<std::string, engine::ApiError> done;
  // Only these two clients have a command-line tool. The tool is looked for in PATH first, then in
  // the usual install folders below home.
  if (client == McpClientId::ClaudeCode || client == McpClientId::Codex) {
    const auto folders = cli_search_folders(quor_core::utf8_env("PATH"), *home);
    done = client == McpClientId::ClaudeCode
               ? install_mcp_bridge(request, claude_code_cli(),
                                    claude_code_mcp_add_args(*bridge, request.data_dir), folders)
               : install_mcp_bridge(request, codex_cli(),
                                    codex_mcp_add_args(*bridge, request.data_dir), folders);
  } else {
    const auto config = mcp_client_config_path(*home, client);
    if (auto written = write_mcp_client_config(request, config); !written) {
      return std::unexpected(std::move(written).error());
    }
    // Writing the file returns nothing, so the outcome text is built here. to_lossy keeps a path
    // that is not valid UTF-8 from failing.
    done = "updated " + quor_core::utf8::to_lossy(config.string());
  }
  if (!done) return std::unexpected(std::move(done).error());
  quor_core::log::info(
      "vantorium_desktop_lib::state", "MCP bridge installed",
      {{"client", std::string(engine::workflows::mcp_client_info(client).log_name)},
       {"done", *done}});
  // The event is skipped when there is no app handle.
  if (state.app) emit_engine_event(*state.app, engine::StateChanged{});
  return {};
}

}  // namespace vantorium_desktop_lib::mcp_install
