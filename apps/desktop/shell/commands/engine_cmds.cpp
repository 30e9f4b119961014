/*
 * Runs a page command on the engine as the user, and sends the mcp.install action to the shell's
 * own installer instead.
 */
#include "shell/commands/engine_cmds.h"

#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "engine/api/action_integrations.h"
#include "quor-core/try.h"
#include "shell/mcp_install/shell_install.h"

namespace vantorium_desktop_lib::commands {

CommandResult run_engine_command(const DesktopState& state,
                                 const engine::commands::Command& command,
                                 const engine::commands::CommandArgs& args, std::stop_token stop) {
  if (const auto* action = args.find<engine::api::Action>("action")) {
    // Only an action argument holding McpInstall takes this path; success answers JSON null, and
    // an error goes back to the page.
    if (const auto* install = std::get_if<engine::api::McpInstall>(action)) {
      TRY(mcp_install::install_from_shell(state, install->client));
      return nlohmann::json(nullptr);
    }
  }
  return engine::commands::run_command(state.engine(), command, args,
                                       {.agent = false, .stop = std::move(stop)});
}

}  // namespace vantorium_desktop_lib::commands
