/*
 * Runs one delayed, stoppable update check on the engine: it sleeps, reads the app settings, and
 * dispatches updates.check as the user when automatic updates are on.
 */
#include "shell/auto_update.h"

#include <condition_variable>
#include <mutex>

#include "engine/dispatch/dispatch.h"
#include "engine/settings/settings_storage.h"
#include "quor-core/log.h"

namespace vantorium_desktop_lib {

void auto_update_check(std::shared_ptr<const engine::Engine> engine, std::chrono::nanoseconds delay,
                       std::stop_token stop) {
  std::mutex mutex;
  std::condition_variable_any never;
  std::unique_lock lock(mutex);
  // The predicate is always false, so the wait is a stoppable sleep that returns false either way;
  // stop_requested tells a stop apart from the timeout.
  if (never.wait_for(lock, stop, delay, [] { return false; }) || stop.stop_requested()) return;
  lock.unlock();
  const auto settings = engine::settings::load_app_settings(engine->db());
  if (!settings || !settings->auto_update) return;
  const auto checked =
      engine::dispatch_action(*engine, engine::api::UpdatesCheck{}, /*from_agent=*/false, stop);
  if (!checked) {
    quor_core::log::info("vantorium_desktop_lib", "automatic update check failed",
                         {{"error", checked.error().message}});
  }
}

}  // namespace vantorium_desktop_lib
