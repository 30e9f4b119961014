/*
 * Runs the housekeeping steps in a fixed order on a thread of its own, pausing for the configured
 * tick time between runs. scheduler_tick chains the steps with TRY, so the first failing step
 * returns and the later ones wait for the next tick; only the digest's failure is logged and
 * passed over. run_scheduler merges the caller's stop token and the engine's shutdown into one
 * stop source, which ends both the pause and the loop. Scheduler::start moves the shared engine
 * into the thread's lambda, so the engine lives as long as the loop.
 */
#include "engine/scheduler/scheduler.h"

#include "engine/base/notifier.h"
#include "engine/scheduler/daily_digest.h"
#include "engine/scheduler/daily_retention.h"
#include "engine/scheduler/optimize_database.h"
#include "engine/scheduler/scheduled_checks.h"
#include "quor-core/log.h"
#include "quor-core/threads/start_thread.h"
#include "quor-core/try.h"

namespace engine::scheduler {

std::expected<void, ApiError> scheduler_tick(const Engine& engine) {
  // Retention, optimization and the digest are skipped for this tick when queueing fails.
  TRY(queue_scheduled_checks(engine));
  TRY(apply_daily_retention(engine));
  TRY(optimize_database(engine));
  // Last and only logged, so a digest failure never turns into "scheduler tick failed".
  if (auto sent = send_daily_digest(engine); !sent) {
    // The message only: it never carries the webhook address.
    quor_core::log::warn("engine::scheduler", "daily alert summary failed",
                         {{"error", sent.error().message}});
  }
  return {};
}

void run_scheduler(const Engine& engine, std::stop_token stop) {
  // Either request ends the pause.
  std::stop_source ending;
  // Both callbacks are declared after `ending` and so are destroyed before it. A stop that was
  // already requested runs its callback at once.
  const std::stop_callback on_stop(stop, [&] { ending.request_stop(); });
  const std::stop_callback on_shutdown(engine.shutdown().get_token(),
                                       [&] { ending.request_stop(); });
  Notifier pause;  // never notified: the pause ends by time or by stop
  // The stop is tested only after the pause, so a stop during a tick ends the loop once that tick
  // is done.
  do {
    if (auto ticked = scheduler_tick(engine); !ticked) {
      quor_core::log::warn("engine::scheduler", "scheduler tick failed",
                           {{"error", ticked.error().message}});
    }
    pause.wait_for(engine.config().scheduler_tick, ending.get_token());
  } while (!ending.stop_requested());
}

std::expected<std::unique_ptr<Scheduler>, ApiError> Scheduler::start(
    std::shared_ptr<const Engine> engine) {
  // The constructor is private, so std::make_unique cannot call it.
  std::unique_ptr<Scheduler> scheduler(new Scheduler());
  auto thread = quor_core::start_thread(
      [engine = std::move(engine)](std::stop_token stop) { run_scheduler(*engine, stop); });
  // The scheduler built above is dropped with an empty thread_, and its destructor's stop()
  // returns at the joinable test.
  if (!thread) return std::unexpected(ApiError(ErrorCode::Internal, thread.error().message()));
  scheduler->thread_ = *std::move(thread);
  return scheduler;
}

void Scheduler::request_stop() {
  thread_.request_stop();
}

void Scheduler::stop() {
  // An empty or already joined thread is not joinable, so repeat calls and the destructor do
  // nothing.
  if (!thread_.joinable()) return;
  request_stop();
  thread_.join();
}

}  // namespace engine::scheduler
