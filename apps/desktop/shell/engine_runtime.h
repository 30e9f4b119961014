#pragma once

// The engine with its background work: the job pump and the scheduler.
// The process never joins them; at exit it only signals (see run.h).
#include <memory>

#include "engine/engine.h"
#include "engine/jobs/job_pump.h"
#include "engine/scheduler/scheduler.h"

namespace vantorium_desktop_lib {

struct EngineRuntime {
  std::shared_ptr<engine::Engine> engine;
  std::unique_ptr<engine::jobs::JobPump> pump;
  std::unique_ptr<engine::scheduler::Scheduler> scheduler;
};

}  // namespace vantorium_desktop_lib
