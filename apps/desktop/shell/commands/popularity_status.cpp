/*
 * Answers the page's popularity_status by running the engine command of that name with empty
 * arguments, passing on the stop token.
 */
#include "shell/commands/popularity_status.h"

#include <utility>

#include "shell/commands/engine_cmds.h"

namespace vantorium_desktop_lib::commands {

CommandResult popularity_status(const DesktopState& state, const nlohmann::json&,
                                std::stop_token stop) {
  return run_engine_command(state, "popularity_status", {}, std::move(stop));
}

}  // namespace vantorium_desktop_lib::commands
