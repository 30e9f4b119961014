#pragma once

// The engine's housekeeping loop. A tick installs the generic words, queues
// the due automatic checks, purges aged-out rows once a UTC day, maintains
// the database file once a week and sends the daily alert digest when one
// is due. Each step remembers its last run in the settings table, so a
// restart neither repeats nor skips one.
#include <expected>
#include <memory>
#include <stop_token>
#include <thread>

#include "engine/base/api_error.h"
#include "engine/core/engine.h"

namespace engine::scheduler {

// One tick; its steps run in the order above, and a failing step ends it,
// leaving the later steps to the next tick. A digest failure is only
// logged ("daily alert summary failed").
std::expected<void, ApiError> scheduler_tick(const Engine& engine);

// Ticks at once, then again EngineConfig::scheduler_tick after the end of
// each tick, until `stop` or the engine's shutdown is requested. A failed
// tick is logged ("scheduler tick failed") and the loop goes on. A running
// tick finishes before the loop ends; the pause ends at once.
void run_scheduler(const Engine& engine, std::stop_token stop);

// The loop on a thread of its own, from start() until stop() or the
// handle's end.
class Scheduler {
 public:
  // Fails when its thread cannot start.
  static std::expected<std::unique_ptr<Scheduler>, ApiError> start(
      std::shared_ptr<const Engine> engine);

  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;
  ~Scheduler() { stop(); }

  // Asks the loop to end and returns at once; a running tick finishes.
  void request_stop();
  // Ends the loop and waits for it (at most for a running tick). Later
  // calls do nothing.
  void stop();

 private:
  Scheduler() = default;

  std::jthread thread_;
};

}  // namespace engine::scheduler
