/*
 * Implements the host commands capture_window and run_ai_setup. run_ai_setup uses
 * setup_step_command to find the provider's set-up guide line for the requested step and opens a
 * terminal that runs it. capture_window always answers the screenshot module's unavailable error.
 */
#include "shell/commands/host_cmds.h"

#include <nlohmann/json.hpp>

#include "ai/setup.h"
#include "quor-core/env.h"
#include "quor-core/try.h"
#include "shell/screenshot/capture_window.h"
#include "shell/terminal/open_terminal.h"

namespace vantorium_desktop_lib::commands {

std::expected<std::string, engine::ApiError> setup_step_command(quor_core::AiProviderId provider,
                                                                engine::api::AiSetupStepId step) {
  const ai::ProviderSetupGuide guide = ai::provider_setup_guide(provider);
  std::optional<std::string_view> line;
  // Each step picks one optional line of the guide; a step with no line, or a value that matches
  // no case, leaves it empty and gives invalid_input.
  switch (step) {
    case engine::api::AiSetupStepId::Install:
      line = guide.install;
      break;
    case engine::api::AiSetupStepId::SignIn:
      line = guide.sign_in;
      break;
    case engine::api::AiSetupStepId::Finish:
      line = guide.finish;
      break;
  }
  if (!line) {
    return std::unexpected(
        engine::ApiError::invalid_input("this step has no command for this provider"));
  }
  return std::string(*line);
}

CommandResult capture_window(const DesktopState&, const engine::commands::CommandArgs&,
                             std::stop_token) {
  return std::unexpected(screenshot::capture_unavailable());
}

CommandResult run_ai_setup(const DesktopState&, const engine::commands::CommandArgs& args,
                           std::stop_token) {
  const std::string line = TRY(setup_step_command(args.get<quor_core::AiProviderId>("provider"),
                                                  args.get<engine::api::AiSetupStepId>("step")));
  // PATH is passed as read from the environment and may be absent; success answers JSON null.
  TRY(terminal::open_terminal_with_command(line, quor_core::utf8_env("PATH")));
  return nlohmann::json(nullptr);
}

}  // namespace vantorium_desktop_lib::commands
