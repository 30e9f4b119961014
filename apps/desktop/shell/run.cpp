#include "shell/run.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/runtime_dir.h"
#include "quor-core/log.h"
#include "quor-core/threads/task_pool.h"
#include "shell/asset_storage.h"
#include "shell/commands/command_table.h"
#include "shell/commands/open_external.h"
#include "shell/manifest.h"
#include "shell/permissions.h"
#include "shell/setup.h"
#include "webview/app.h"
#include "webview/message_box.h"
#include "webview/single_instance.h"

namespace vantorium_desktop_lib {
namespace {

constexpr std::string_view kLog = "vantorium_desktop_lib";

// Workers for the page's commands: some wait on the network or an agent for
// a while, so a few run at once; the page never has many in flight.
constexpr std::size_t kCommandWorkers = 16;

// How long a launch that could not reach the running instance shows why
// before it ends by itself.
constexpr std::chrono::seconds kUnreachableNoticeTime{60};

// The application, once it exists; a launch handed over earlier is ignored.
std::atomic<webview::AppHandle*> g_app{nullptr};

void focus_main_window(webview::AppHandle& app) {
  app.focus_window(manifest::kMainWindow);
}

void on_second_instance(const webview::Launch&) {
  if (webview::AppHandle* app = g_app.load()) focus_main_window(*app);
}

// Claims the single instance; ends the process with 0 after handing this
// launch over. When another instance runs but cannot be reached, a second
// one would only fail on its data folder: the user is told plainly and the
// process ends with 1, once the message is closed or has been shown for
// kUnreachableNoticeTime. Without a runtime folder or lock the program runs
// alone (its engine's start then tells the user when another one still
// holds the data folder).
std::unique_ptr<webview::SingleInstance> claim_instance(int argc, char** argv) {
  auto runtime = platform::runtime_dir();
  if (!runtime) {
    quor_core::log::warn(kLog, "single instance unavailable",
                         {{"error", runtime.error().message()}});
    return nullptr;
  }
  // A working folder removed under the program reads as none, not a throw.
  std::error_code no_cwd;
  webview::Launch launch{.args = {argv + 1, argv + argc},
                         .cwd = std::filesystem::current_path(no_cwd).string()};
  auto claim =
      webview::SingleInstance::claim(*runtime, manifest::kIdentifier, launch, &on_second_instance);
  if (!claim) {
    quor_core::log::warn(kLog, "single instance unavailable", {{"error", claim.error()}});
    return nullptr;
  }
  if (std::holds_alternative<webview::HandedOver>(*claim)) {
    std::fflush(stdout);
    std::_Exit(0);
  }
  if (const auto* unreachable = std::get_if<webview::Unreachable>(&*claim)) {
    quor_core::log::error(kLog, "the running instance could not be reached",
                          {{"error", unreachable->reason}});
    webview::show_message_box(
        manifest::kProductName,
        "Vantorium is already running, but this launch could not reach it.\n\nSwitch to the "
        "open Vantorium window. If none is on screen, quit Vantorium (or restart your "
        "computer), then start it again.",
        kUnreachableNoticeTime);
    std::fflush(stdout);
    std::_Exit(1);
  }
  return std::get<std::unique_ptr<webview::SingleInstance>>(*std::move(claim));
}

// At exit: ask the engine's every part to stop, without waiting for any.
void handle_run_event(const DesktopState* state) {
  if (state) state->runtime->request_stop();
}

}  // namespace

void run_desktop_app(int argc, char** argv) {
  quor_core::log::init_from_env();
  const auto instance = claim_instance(argc, argv);
  const bool automation = std::ranges::any_of(
      argv + 1, argv + argc, [](std::string_view arg) { return arg == "--automation"; });

  static const AssetStorage assets(kPackedAssets);
  // The page's commands run here; past this many at once they queue.
  quor_core::TaskPool command_workers(kCommandWorkers);
  std::stop_source command_stop;
  std::shared_ptr<DesktopState> state;
  auto app = webview::App::create({
      .app_id = std::string(manifest::kIdentifier),
      .name = std::string(manifest::kProductName),
      .version = std::string(manifest::kVersion),
      .scheme = std::string(manifest::kScheme),
      .window = manifest::main_window(assets.file(manifest::kIconPath).value_or("")),
      .serve = [](std::string_view path) { return assets.serve(path); },
      .permitted = &command_permitted,
      .invoke =
          [&](webview::Invocation& invocation) {
            return handle_invoke(
                state,
                [&](CommandTask task) {
                  return command_workers.run(
                      [task = std::move(task), stop = command_stop.get_token()]() mutable {
                        task(stop);
                      });
                },
                invocation);
          },
      .outside_link = &commands::outside_link,
      .on_ready =
          [&](webview::AppHandle& handle) {
            g_app = &handle;
            state = run_setup_hook(handle, StartupEnv::from_process(automation),
                                   is_development_build());
          },
      .on_exit = [&] { handle_run_event(state.get()); },
      .automation = automation,
  });
  if (!app) {
    std::fprintf(stderr, "error while building the Vantorium app: %s\n", app.error().c_str());
    std::_Exit(1);
  }
  const int code = (*app)->run();
  std::fflush(stdout);
  // Background work is not waited for: what has not ended by now is
  // picked up again at the next start.
  std::_Exit(code);
}

}  // namespace vantorium_desktop_lib
