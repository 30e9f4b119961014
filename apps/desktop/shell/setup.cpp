/*
 * Builds the desktop's shared state at start-up, and turns a start-up failure into a dialog that
 * ends the program. setup_desktop loads the configuration, builds the service clients and the
 * DesktopHost, and boots the engine. It then fills DesktopState, paints the saved theme, and
 * starts two threads: one forwards engine events to the page and one runs the automatic update
 * check. A failure up to and including the forwarder's start aborts start-up. A bridge server that
 * did not start, or an update thread that could not be created, is only logged.
 */
#include "shell/setup.h"

#include <chrono>

#include "engine/settings/settings_storage.h"

#include "platform/secret_service_storage.h"
#include "quor-core/log.h"
#include "quor-core/threads/start_thread.h"
#include "quor-core/try.h"
#include "shell/auto_update.h"
#include "shell/bootstrap.h"
#include "shell/events.h"
#include "shell/host/desktop_host.h"
#include "shell/manifest.h"

namespace vantorium_desktop_lib {
namespace {

constexpr std::string_view kSetupLog = "vantorium_desktop_lib";

// The saved theme's background behind the page from the first frame: the
// page itself can only apply it once its scripts run.
void paint_saved_theme(webview::AppHandle& app, const engine::Engine& engine) {
  // If the settings fail to load, the window keeps its default background.
  const auto settings = engine::settings::load_app_settings(engine.db());
  if (!settings) return;  // the page says what is wrong once it loads
  switch (settings->theme) {
    case engine::settings::Theme::Light:
      return app.set_page_scheme(webview::PageScheme::Light);
    case engine::settings::Theme::Dark:
      return app.set_page_scheme(webview::PageScheme::Dark);
    case engine::settings::Theme::System:
      return app.set_page_scheme(webview::PageScheme::System);
  }
}

}  // namespace

std::expected<std::shared_ptr<DesktopState>, StartupError> setup_desktop(webview::AppHandle& app,
                                                                         const StartupEnv& env,
                                                                         bool development) {
  // load_startup_config already fails with a StartupError, so TRY can pass it on unchanged.
  auto config = TRY(load_startup_config(env, development));
  quor_core::log::info(kSetupLog, "starting",
                       {{"data_dir", config.data_dir.string()}, {"server", config.server_url}});
  auto clients = build_service_clients(config);
  // A failure to build the service clients is wrapped as a Host start-up error.
  if (!clients) return std::unexpected(StartupError{StartupError::Host{clients.error()}});
  auto host = std::make_shared<DesktopHost>(app, *std::move(clients));
  auto runtime =
      bootstrap_engine(config.data_dir, config.proxy, std::move(host),
                       std::make_shared<platform::SecretServiceStorage>(), config.store_endpoints,
                       config.slack_base_url, config.console_endpoints, config.wait_scale);
  if (!runtime) return std::unexpected(StartupError{std::move(runtime.error())});

  // The state is complete before any thread starts, because both threads take what they need from
  // it.
  auto state = std::make_shared<DesktopState>();
  state->app = &app;
  state->config = std::move(config);
  state->runtime = *std::move(runtime);
  paint_saved_theme(app, state->engine());
  // The subscription is taken here and moved into the thread, which owns it. The thread forwards
  // events until its stop token is signalled.
  auto forwarder = quor_core::start_thread(
      [&app, events = state->engine().events().subscribe()](std::stop_token stop) mutable {
        forward_engine_events(app, std::move(events), stop);
      });
  if (!forwarder)
    return std::unexpected(StartupError{StartupError::Host{forwarder.error().message()}});
  state->event_forwarder = *std::move(forwarder);

  // The bridge server is optional: the program runs on without it, and its socket path or its
  // error is only logged.
  if (const auto& bridge = state->runtime->bridge()) {
    quor_core::log::info(kSetupLog, "MCP bridge server listening",
                         {{"endpoint", (*bridge)->socket_path().string()}});
  } else {
    quor_core::log::error(kSetupLog, "MCP bridge server not started",
                          {{"error", bridge.error().message}});
  }
  // Without the automatic check the user can still ask for updates.
  const auto update_delay = std::chrono::duration_cast<std::chrono::nanoseconds>(
      kAutoUpdateDelay * state->config.wait_scale);
  auto update_check = quor_core::start_thread(
      [engine = state->runtime->engine(), update_delay](std::stop_token stop) {
        auto_update_check(engine, update_delay, stop);
      });
  if (update_check) {
    state->auto_update_check = *std::move(update_check);
  } else {
    quor_core::log::error(kSetupLog, "automatic update check not started",
                          {{"error", update_check.error().message()}});
  }
  return state;
}

std::shared_ptr<DesktopState> run_setup_hook(webview::AppHandle& app, const StartupEnv& env,
                                             bool development) {
  auto state = setup_desktop(app, env, development);
  if (state) return *std::move(state);
  // run_setup_hook reaches here only after a failure.
  const std::string cause = state.error().message();
  quor_core::log::error(kSetupLog, "startup failed", {{"error", cause}});
  // The dialog does not block. exit(1) runs only when the user closes it, and until then the
  // caller holds a null state.
  app.show_error_dialog(std::string(manifest::kProductName),
                        "Vantorium could not start.\n\n" + cause, [&app] { app.exit(1); });
  return nullptr;
}

}  // namespace vantorium_desktop_lib
