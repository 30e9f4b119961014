#pragma once

// Engine events to the page: each event under its channel name with its
// JSON payload, in the engine's order. A forwarder that falls behind logs
// the loss and sends one "state://changed" without project ids so that the
// page re-reads everything.
#include <stop_token>

#include "engine/base/broadcast.h"
#include "engine/core/engine_event.h"
#include "webview/app_handle.h"

namespace vantorium_desktop_lib {

// Emits one event; a failed emission is logged and dropped.
void emit_engine_event(webview::AppHandle& app, const engine::EngineEvent& event);

// Runs until the channel closes (every sender gone) or `stop`.
void forward_engine_events(webview::AppHandle& app,
                           engine::BroadcastReceiver<engine::EngineEvent> events,
                           std::stop_token stop);

}  // namespace vantorium_desktop_lib
