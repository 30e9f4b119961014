#pragma once

// A headless engine for integration tests and benchmarks: the database of
// a data folder, the engine with its job pump and scheduler, and the
// bridge, through which a test drives the engine as an AI client would.
// Not a product feature: the desktop program is the product.
#include <expected>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/ipc/server.h"
#include "engine/jobs/job_pump.h"
#include "engine/scheduler/scheduler.h"
#include "tools/engine-host/options.h"

namespace engine_host {

// Stops in reverse order of starting: the bridge, the scheduler, then the
// pump (running jobs go back to the queue), then the engine and its
// database.
struct RunningHost {
  std::shared_ptr<engine::Engine> engine;
  std::unique_ptr<engine::jobs::JobPump> pump;
  std::unique_ptr<engine::scheduler::Scheduler> scheduler;
  std::unique_ptr<engine::ipc::BridgeHandle> bridge;
};

// What went wrong is a sentence for standard error.
std::expected<RunningHost, std::string> start_host(const HostOptions& options);

// The line a test reads first: {"socket": path, "tokenFile": path}.
std::string endpoint_line(const engine::ipc::BridgeHandle& bridge);

}  // namespace engine_host
