/*
 * Pushes engine events to the page. forward_engine_events blocks on the broadcast receiver and
 * hands each event to emit_engine_event, which emits it under its channel name with its JSON
 * payload.
 */
#include "shell/events.h"

#include <nlohmann/json.hpp>

#include "quor-core/log.h"

namespace vantorium_desktop_lib {
namespace {

constexpr std::string_view kEventsLog = "vantorium_desktop_lib::events";

}  // namespace

void emit_engine_event(webview::AppHandle& app, const engine::EngineEvent& event) {
  const std::string_view name = engine::channel(event);
  app.emit(name, engine::payload_to_json(event), [name](std::string_view error) {
    quor_core::log::warn(kEventsLog, "cannot emit event",
                         {{"channel", std::string(name)}, {"error", std::string(error)}});
  });
}

void forward_engine_events(webview::AppHandle& app,
                           engine::BroadcastReceiver<engine::EngineEvent> events,
                           std::stop_token stop) {
  while (true) {
    auto event = events.recv(stop);
    if (event) {
      emit_engine_event(app, *event);
      continue;
    }
    // Any receive error other than Lagged, such as a closed channel or a stop request, ends the
    // loop. After a lag, a bare StateChanged stands in for the skipped events.
    if (event.error().kind != engine::RecvError::Kind::Lagged) return;
    quor_core::log::warn(kEventsLog, "event forwarder lagged",
                         {{"n", std::to_string(event.error().skipped)}});
    emit_engine_event(app, engine::StateChanged{});
  }
}

}  // namespace vantorium_desktop_lib
