#pragma once

// The start-up sequence, run once on the main thread after the window
// exists: configuration, the shell's service clients and host services,
// the engine, event forwarding, the bridge server (a failure there is only
// logged), the shell's state and the automatic update check.
#include <expected>
#include <memory>

#include "shell/desktop_state.h"
#include "shell/startup_config.h"
#include "shell/startup_error.h"
#include "webview/app_handle.h"

namespace vantorium_desktop_lib {

std::expected<std::shared_ptr<DesktopState>, StartupError> setup_desktop(webview::AppHandle& app,
                                                                         const StartupEnv& env,
                                                                         bool development);

// setup_desktop; on failure logs "startup failed", shows the dialog
// "Vantorium could not start." with the cause, and ends the program with
// exit code 1 once the user closes it. Null after a failure.
std::shared_ptr<DesktopState> run_setup_hook(webview::AppHandle& app, const StartupEnv& env,
                                             bool development);

}  // namespace vantorium_desktop_lib
