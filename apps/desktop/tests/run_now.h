#pragma once

#include <stop_token>

#include "shell/commands/command_table.h"

namespace vantorium_desktop_lib::testing {

// Runs each command task at once on the calling thread.
inline const SpawnTask kRunNow =
    [](CommandTask task) -> std::expected<void, quor_core::ThreadStartError> {
  task(std::stop_token{});
  return {};
};

}  // namespace vantorium_desktop_lib::testing
