#include "engine/jobs/job_pump.h"

#include <vector>

#include "engine/base/db_call.h"
#include "engine/jobs/job_events.h"
#include "engine/jobs/parallel_limit.h"
#include "engine/jobs/supervise_job.h"
#include "quor-core/log.h"

namespace engine::jobs {

namespace repos = storage::repos;

std::expected<std::unique_ptr<JobPump>, ApiError> JobPump::start(
    std::shared_ptr<const Engine> engine, TaskRunner runner) {
  TRY(with_db(engine->db(),
              [](storage::Connection& conn) { return repos::requeue_interrupted_jobs(conn); }));
  // An import ends done or failed: one the last run left open failed with
  // it (its job, queued again, records a new one).
  const quor_core::TimePoint now = engine->clock().now();
  TRY(with_db(engine->db(), [now](storage::Connection& conn) {
    return repos::fail_unfinished_imports(conn, kImportInterrupted, now);
  }));
  std::unique_ptr<JobPump> pump(new JobPump(std::move(engine), std::move(runner)));
  auto thread = quor_core::start_thread([raw = pump.get()](std::stop_token) { raw->run(); });
  if (!thread) return std::unexpected(ApiError(ErrorCode::Internal, thread.error().message()));
  pump->thread_ = *std::move(thread);
  return pump;
}

JobPump::JobPump(std::shared_ptr<const Engine> engine, TaskRunner runner)
    : engine_(std::move(engine)), runner_(std::move(runner)) {}

JobPump::~JobPump() {
  stop();
}

void JobPump::request_stop() {
  engine_->shutdown().request_stop();
  engine_->pump_wake().notify();
}

void JobPump::stop(std::chrono::nanoseconds wait) {
  if (!thread_.joinable()) return;
  request_stop();
  thread_.join();
  threads_.join_all(wait);
}

void JobPump::run() {
  const std::stop_token shutdown = engine_->shutdown().get_token();
  while (!shutdown.stop_requested()) {
    if (auto done = pass(); !done) {
      quor_core::log::error("engine::jobs::runner", "job pump failed",
                            {{"error", done.error().message}});
    }
    engine_->pump_wake().wait_for(engine_->config().job_pump_poll, shutdown);
  }
}

std::expected<void, ApiError> JobPump::pass() {
  threads_.reap();
  const std::uint32_t limit = parallel_limit(*engine_);
  const std::stop_token shutdown = engine_->shutdown().get_token();
  while (!shutdown.stop_requested() && threads_.running() < limit) {
    // One row, not the whole queue: every enqueue wakes the pump, and a
    // long queue read under the database lock would hold up every read.
    const std::vector<std::int64_t> busy = engine_->busy().ids();
    const auto next = TRY(with_db(engine_->db(), [&](storage::Connection& conn) {
      return repos::next_queued_job(conn, busy);
    }));
    if (!next) return {};
    if (!TRY(start_job(*next))) return {};
  }
  return {};
}

// The token is registered before the claim, so a job.stop that loses the
// race to the claim still reaches the job through it.
std::expected<bool, ApiError> JobPump::start_job(const repos::JobRow& row) {
  std::stop_source stop;
  engine_->jobs().add(row.id, stop);
  const auto now = engine_->clock().now();
  auto claimed = with_db(engine_->db(), [&](storage::Connection& conn) {
    return repos::claim_job(conn, row.id, now);
  });
  if (!claimed) {
    engine_->jobs().remove(row.id);
    if (claimed.error().is(ErrorCode::Conflict)) return false;
    return std::unexpected(std::move(claimed).error());
  }
  if (claimed->project_id) engine_->busy().try_mark(*claimed->project_id);
  publish_job(*engine_, *claimed);
  auto spawned = threads_.spawn(
      [engine = engine_, row = *claimed, stop, runner = runner_](JobThreads::Slot& slot) {
        supervise_job(engine, row, stop, runner, slot);
      });
  if (!spawned) {
    TRY(put_back(*claimed));
    return std::unexpected(ApiError(ErrorCode::Internal, spawned.error().message()));
  }
  return true;
}

// A job whose thread could not start goes back to the queue, as it was
// before the claim; the pump tries it again at its next pass.
std::expected<void, ApiError> JobPump::put_back(const repos::JobRow& claimed) {
  engine_->jobs().remove(claimed.id);
  if (claimed.project_id) engine_->busy().clear(*claimed.project_id);
  TRY(with_db(engine_->db(),
              [&](storage::Connection& conn) { return repos::requeue_job(conn, claimed.id); }));
  const auto queued = TRY(with_db(
      engine_->db(), [&](storage::Connection& conn) { return repos::get_job(conn, claimed.id); }));
  publish_job(*engine_, queued);
  return {};
}

}  // namespace engine::jobs
