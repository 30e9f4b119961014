#pragma once

// What every bridge connection works with: the shared engine and the entry
// through which actions run.
#include <expected>
#include <functional>
#include <memory>
#include <stop_token>

#include "engine/api/action.h"
#include "engine/api_error.h"
#include "engine/engine.h"

namespace engine::ipc {

// Runs one action through the engine's entry, the same one the desktop's
// dispatch command uses. The host hands it in, so the bridge needs no
// knowledge of the dispatcher's parts.
using ActionDispatcher =
    std::function<std::expected<void, ApiError>(api::Action action, std::stop_token stop)>;

struct BridgeContext {
  std::shared_ptr<Engine> engine;
  // Empty: every action answers "unsupported".
  ActionDispatcher dispatch_action;
};

}  // namespace engine::ipc
