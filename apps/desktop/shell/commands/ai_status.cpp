#include "shell/commands/ai_status.h"

#include "shell/commands/engine_cmds.h"

namespace vantorium_desktop_lib::commands {

// Hands the page's ai_status call to the engine with empty arguments and the caller's stop token.
CommandResult ai_status(const DesktopState& state, const nlohmann::json&, std::stop_token stop) {
  return run_engine_command(state, "ai_status", {}, std::move(stop));
}

}  // namespace vantorium_desktop_lib::commands
