/*
 * Runs one claimed job's stored task on the calling thread and records how it ended. supervise_job
 * joins the job's own stop source and the engine's shutdown into one body token, then runs the
 * task through run_body, which turns any thrown exception into an Internal error. record_outcome
 * then turns the result into either a requeue or a final state, in one locked database call.
 * RunningJobGuard is built first and so destroyed last; its release of the job's registrations
 * therefore runs after the outcome has been recorded and published.
 */
#include "engine/jobs/supervise_job.h"

#include <exception>
#include <optional>
#include <string>

#include "engine/base/db_call.h"
#include "engine/core/dispatch_frame.h"
#include "engine/jobs/job_ctx.h"
#include "engine/jobs/job_events.h"
#include "engine/jobs/job_task_json.h"
#include "quor-core/log.h"

namespace engine::jobs {

namespace repos = storage::repos;

namespace {

// Log target shared by the crash, failure and recording-failure messages.
constexpr std::string_view kTarget = "engine::jobs::runner";

using Outcome = std::expected<void, ApiError>;

// Gives back what a running job holds, on every way out of the supervisor.
class RunningJobGuard {
 public:
  // Keeps the engine and slot by reference, so both must outlive the guard; the ids are copied, so
  // the row need not.
  RunningJobGuard(const Engine& engine, const repos::JobRow& row, JobThreads::Slot& slot)
      : engine_(engine), job_id_(row.id), project_id_(row.project_id), slot_(slot) {}
  RunningJobGuard(const RunningJobGuard&) = delete;
  RunningJobGuard& operator=(const RunningJobGuard&) = delete;

  ~RunningJobGuard() {
    engine_.jobs().remove(job_id_);
    engine_.pauses().clear(job_id_);
    // A job without a project skips the busy clear but still emits, with an empty project id.
    if (project_id_) engine_.busy().clear(*project_id_);
    slot_.release();
    emit_project_changed(engine_, project_id_);
    engine_.pump_wake().notify();
  }

 private:
  const Engine& engine_;
  std::int64_t job_id_;
  std::optional<std::int64_t> project_id_;
  JobThreads::Slot& slot_;
};

// The job's body: its stored task, run under the bundle in force.
Outcome execute_job(const JobCtx& ctx, const repos::JobRow& row, const TaskRunner& runner) {
  // The bundle is entered before the payload is checked and stays held until the runner returns.
  const auto bundle = enter_with_bundle(ctx.engine());
  // A missing payload or unreadable task text fails the job before the runner is ever called.
  if (!row.payload) return std::unexpected(ApiError(ErrorCode::Internal, "job has no payload"));
  const auto task = read_job_task_text(*row.payload);
  if (!task) return std::unexpected(ApiError::from_json(task.error()));
  return runner(ctx, *task, *bundle);
}

// The log keeps the exception text; the caller gets only the generic message.
Outcome crashed(const repos::JobRow& row, std::string what) {
  quor_core::log::error(kTarget, "job crashed",
                        {{"job", std::to_string(row.id)}, {"kind", row.kind}, {"error", what}});
  return std::unexpected(ApiError(ErrorCode::Internal, "the job crashed unexpectedly"));
}

Outcome run_body(const JobCtx& ctx, const repos::JobRow& row, const TaskRunner& runner) {
  try {
    return execute_job(ctx, row, runner);
  } catch (const std::exception& e) {
    return crashed(row, e.what());
  } catch (...) {
    // Catches throws of types not derived from std::exception.
    return crashed(row, "unknown exception");
  }
}

// A job stopped by the exit alone starts over at the next run. One the user
// stopped stays stopped, even when the exit came before its workflow
// noticed.
bool goes_back_to_queue(const Engine& engine, const Outcome& outcome, bool stopped_by_user) {
  // All four must hold. Example: shutdown fires, the workflow returns Cancelled and the user's
  // source was never fired, so the job is requeued. Had the user also stopped it, it would end
  // Cancelled.
  return !outcome && outcome.error().is(ErrorCode::Cancelled) && !stopped_by_user &&
         engine.shutdown().stop_requested();
}

std::expected<repos::JobRow, ApiError> record_outcome(const Engine& engine,
                                                      const repos::JobRow& row,
                                                      const Outcome& outcome,
                                                      bool stopped_by_user) {
  const auto now = engine.clock().now();
  if (goes_back_to_queue(engine, outcome, stopped_by_user)) {
    return with_db(
        engine.db(),
        [&](storage::Connection& conn) -> std::expected<repos::JobRow, storage::StorageError> {
          // Requeue and re-read share one locked call, so the row handed to publish_job is the
          // queued one.
          TRY(repos::requeue_job(conn, row.id));
          return repos::get_job(conn, row.id);
        });
  }
  repos::JobState end = repos::JobState::Done;
  std::optional<std::string> error;
  // Cancelled that does not go back to the queue ends Cancelled with no stored message, even when
  // no one stopped the job.
  if (!outcome && outcome.error().is(ErrorCode::Cancelled)) {
    end = repos::JobState::Cancelled;
  } else if (!outcome) {
    quor_core::log::warn(
        kTarget, "job failed",
        {{"job", std::to_string(row.id)},
         {"kind", row.kind},
         {"error", std::string(to_text(outcome.error().code)) + ": " + outcome.error().message}});
    end = repos::JobState::Failed;
    // Only Failed stores a message; Done and Cancelled pass none.
    error = outcome.error().message;
  }
  return with_db(engine.db(), [&](storage::Connection& conn) {
    return repos::finish_job(conn, row.id, end, error, now);
  });
}

}  // namespace

void supervise_job(std::shared_ptr<const Engine> engine, const repos::JobRow& row,
                   std::stop_source stop, const TaskRunner& runner, JobThreads::Slot& slot) {
  // Declared first so it is destroyed after the stop callbacks unregister and after the outcome is
  // recorded and published.
  RunningJobGuard guard(*engine, row, slot);
  std::stop_source body_stop;
  // Either source fires the one body token. A source already stopped runs the callback at
  // construction. The callbacks capture body_stop by reference, so body_stop must be declared
  // before them.
  std::stop_callback on_user_stop(stop.get_token(), [&] { body_stop.request_stop(); });
  std::stop_callback on_exit(engine->shutdown().get_token(), [&] { body_stop.request_stop(); });
  const JobCtx ctx(engine, body_stop.get_token(), row.id);
  const Outcome outcome = run_body(ctx, row, runner);
  // Read after the body ends, so a user stop arriving while the job is finishing still keeps it
  // out of the queue.
  const auto recorded = record_outcome(*engine, row, outcome, stop.stop_requested());
  if (recorded) {
    publish_job(*engine, *recorded);
  } else {
    // A failed record is only logged; the guard still releases everything.
    quor_core::log::error(kTarget, "could not record job outcome",
                          {{"job", std::to_string(row.id)}, {"error", recorded.error().message}});
  }
}

}  // namespace engine::jobs
