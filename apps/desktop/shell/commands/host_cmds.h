#pragma once

// The host commands of the feedback dialog and the AI set-up panel:
// capture_window (which this build answers with its fixed "unsupported")
// and run_ai_setup, which opens a terminal on the provider's own set-up
// line for a step.
#include <expected>
#include <stop_token>
#include <string>

#include "ai/provider_id.h"
#include "engine/api/action_enums.h"
#include "engine/base/api_error.h"
#include "engine/commands/command_args.h"
#include "shell/commands/command_result.h"
#include "shell/desktop_state.h"

namespace vantorium_desktop_lib::commands {

// The command line of the provider's guide for `step`; invalid_input "this
// step has no command for this provider" when the guide has none.
std::expected<std::string, engine::ApiError> setup_step_command(quor_core::AiProviderId provider,
                                                                engine::api::AiSetupStepId step);

CommandResult capture_window(const DesktopState& state, const engine::commands::CommandArgs& args,
                             std::stop_token stop);
CommandResult run_ai_setup(const DesktopState& state, const engine::commands::CommandArgs& args,
                           std::stop_token stop);

}  // namespace vantorium_desktop_lib::commands
