#pragma once

// The shell's state of a successful start, registered once by the set-up
// step and read by the page commands and the exit handler.
#include <memory>
#include <thread>

#include "engine/runtime/runtime.h"
#include "shell/startup_config.h"
#include "webview/app_handle.h"

namespace vantorium_desktop_lib {

struct DesktopState {
  webview::AppHandle* app = nullptr;
  StartupConfig config;
  // The engine with its job pump, scheduler and bridge server. The
  // process never joins them; at exit it only signals (see run.h).
  std::unique_ptr<engine::Runtime> runtime;
  std::jthread event_forwarder;
  std::jthread auto_update_check;

  const engine::Engine& engine() const { return *runtime->engine(); }
};

}  // namespace vantorium_desktop_lib
