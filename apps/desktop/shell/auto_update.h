#pragma once

// One update check 20 seconds after the start, when the user keeps
// automatic updates on (the setting is read then, once).
#include <chrono>
#include <memory>
#include <stop_token>

#include "engine/core/engine.h"

namespace vantorium_desktop_lib {

inline constexpr std::chrono::seconds kAutoUpdateDelay{20};

// Waits `delay` (or until `stop`), then asks the engine for updates.check.
// Settings that cannot be read mean no check and no log; a failed check is
// logged.
void auto_update_check(std::shared_ptr<const engine::Engine> engine, std::chrono::nanoseconds delay,
                       std::stop_token stop);

}  // namespace vantorium_desktop_lib
