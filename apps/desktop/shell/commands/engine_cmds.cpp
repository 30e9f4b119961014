#include "shell/commands/engine_cmds.h"

#include <utility>
#include <variant>

#include "engine/api/action_integrations.h"
#include "quor-core/try.h"
#include "shell/bootstrap.h"

namespace vantorium_desktop_lib::commands {
namespace {

using engine::ApiError;
using engine::ErrorCode;

// What the shell needs before the engine installs the bridge into a client.
std::expected<void, ApiError> check_mcp_install(const DesktopState& state) {
  if (!state.engine().config().home_dir) {
    return std::unexpected(ApiError(ErrorCode::Unsupported, "home directory unknown"));
  }
  if (!locate_mcp_bridge()) {
    return std::unexpected(ApiError(ErrorCode::Unsupported,
                                    "the MCP bridge (vantorium-mcp) is not bundled in this build"));
  }
  return {};
}

}  // namespace

CommandResult run_engine_command(const DesktopState& state,
                                 const engine::commands::Command& command,
                                 const engine::commands::CommandArgs& args, std::stop_token stop) {
  if (const auto* action = args.find<engine::api::Action>("action");
      action && std::holds_alternative<engine::api::McpInstall>(*action)) {
    TRY(check_mcp_install(state));
  }
  return engine::commands::run_command(state.engine(), command, args,
                                       {.agent = false, .stop = std::move(stop)});
}

}  // namespace vantorium_desktop_lib::commands
