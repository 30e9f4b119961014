#pragma once

// A headless engine for integration tests and benchmarks: the engine's
// runtime on a data folder, with its bridge, through which a test drives
// the engine as an AI client would. Not a product feature: the desktop
// program is the product.
#include <expected>
#include <memory>
#include <string>

#include "engine/ipc/server.h"
#include "engine/runtime/runtime.h"
#include "tools/engine-host/options.h"

namespace engine_host {

// A runtime whose bridge is serving; what went wrong is a sentence for
// standard error.
std::expected<std::unique_ptr<engine::Runtime>, std::string> start_host(const HostOptions& options);

// The line a test reads first: {"socket": path, "tokenFile": path}.
std::string endpoint_line(const engine::ipc::BridgeHandle& bridge);

}  // namespace engine_host
