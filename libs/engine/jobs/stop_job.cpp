/*
 * Stops a job by id. It parses the id, reads the row and returns at once when the job has already
 * finished. Otherwise it fires the job's registered token and tries to turn a queued row
 * cancelled, publishing that row. When no queued row was cancelled, it fires the token again.
 */
#include "engine/jobs/stop_job.h"

#include "engine/base/args.h"
#include "engine/base/db_call.h"
#include "engine/jobs/job_events.h"
#include "storage/repos/jobs.h"

namespace engine::jobs {

namespace repos = storage::repos;

namespace {

// Only Queued and Running count as live; any other state makes stop_job return success without
// touching the job.
bool is_final(repos::JobState state) {
  return state != repos::JobState::Queued && state != repos::JobState::Running;
}

}  // namespace

std::expected<void, ApiError> stop_job(const Engine& engine, std::string_view job_id) {
  const std::int64_t id = TRY(parse_id_arg("job", job_id));
  const auto job = TRY(
      with_db(engine.db(), [&](storage::Connection& conn) { return repos::get_job(conn, id); }));
  if (is_final(job.state)) return {};
  // Fired before the queued row is cancelled, so a job that is already running sees its stop
  // whatever the database call below finds.
  engine.jobs().cancel(id);
  const auto now = engine.clock().now();
  const auto cancelled = TRY(with_db(engine.db(), [&](storage::Connection& conn) {
    return repos::cancel_queued_job(conn, id, now);
  }));
  if (cancelled) {
    publish_job(engine, *cancelled);
  } else {
    engine.jobs().cancel(id);  // the pump may have claimed it since the first cancel
  }
  return {};
}

}  // namespace engine::jobs
