/*
 * Reads and changes rows of the jobs table, turning each result row into a JobRow through
 * map_job_row, which reads columns in the order kSelectJobs lists them. Most queries keep their
 * SQL text in a function-local static and prepare it with prepare_cached. The runner's transitions
 * go through apply_job_update: it runs an UPDATE guarded by the allowed start states, rereads the
 * row with get_job, and turns zero changed rows into Conflict naming the state it found.
 * cancel_queued_job uses the same guard but reports a refusal as an empty result. finish_job
 * computes duration_ms in SQL, and list_recent_done_runs reads those durations back.
 */
#include "storage/repos/jobs.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "quor-core/log.h"
#include "quor-core/try.h"
#include "storage/json_column.h"
#include "storage/own/sql_access.h"
#include "storage/sql_text.h"
#include "storage/values.h"

namespace storage::repos {
namespace {

// map_job_row reads these columns by index, from 0 for id to 14 for duration_ms, so adding or
// moving a column means changing both places.
constexpr std::string_view kSelectJobs =
    "SELECT id, kind, project_id, state, manual, priority, payload, done_units, total_units, "
    "message, error, created_at, started_at, finished_at, duration_ms FROM jobs";

// A null pointer gives an empty optional rather than an error, and the INSERT binds that as NULL.
// A present payload goes through json_column_text, and any failure there is passed up to the
// caller.
std::expected<std::optional<std::string>, StorageError> payload_text(
    const nlohmann::json* payload) {
  if (!payload) return std::nullopt;
  return json_column_text(*payload);
}

// Runs a transition whose ?1 is the job id and whose WHERE clause names the
// states it may start from.
template <typename... Args>
std::expected<JobRow, StorageError> apply_job_update(Connection& conn, std::int64_t id,
                                                     std::string_view sql, const Args&... args) {
  // Progress updates run for every unit of a job: cached.
  auto stmt = TRY(sql_of(conn).prepare_cached(sql));
  // changed is 0 in two cases: the id is unknown, or the state guard in the WHERE clause refused
  // the transition.
  const auto changed = TRY(stmt.execute(id, args...));
  // The row is reread before changed is checked. That way an unknown id fails here with get_job's
  // NotFound instead of Conflict, and a refused transition can name the job's real state, e.g.
  // "job 7 is done".
  JobRow row = TRY(get_job(conn, id));
  if (changed == 0) {
    return std::unexpected(
        StorageError::Conflict{fmt::format("job {} is {}", id, enum_text(row.state))});
  }
  return row;
}

}  // namespace

// Every column is read by position to match kSelectJobs. The first get that fails ends the mapping
// with its error.
std::expected<JobRow, StorageError> map_job_row(const Row& row) {
  JobRow j;
  j.id = TRY(row.get<std::int64_t>(0));
  j.kind = TRY(row.get<std::string>(1));
  j.project_id = TRY(row.get<std::optional<std::int64_t>>(2));
  j.state = TRY(row.get<JobState>(3));
  j.manual = TRY(row.get<bool>(4));
  j.priority = TRY(row.get<std::int64_t>(5));
  j.payload = TRY(read_json_column<std::optional<std::string>>(row, 6));
  j.done_units = TRY(row.get<std::uint32_t>(7));
  j.total_units = TRY(row.get<std::uint32_t>(8));
  j.message = TRY(row.get<std::optional<std::string>>(9));
  j.error = TRY(row.get<std::optional<std::string>>(10));
  j.created_at = TRY(row.get<quor_core::TimePoint>(11));
  j.started_at = TRY(row.get<std::optional<quor_core::TimePoint>>(12));
  j.finished_at = TRY(row.get<std::optional<quor_core::TimePoint>>(13));
  j.duration_ms = TRY(row.get<std::optional<std::int64_t>>(14));
  return j;
}

std::expected<JobRow, StorageError> insert_job(Connection& conn, const NewJob& job,
                                               quor_core::TimePoint now) {
  // The trimmed kind is what gets stored, and list_recent_done_runs and list_missed_automatic_runs
  // compare kinds exactly against this stored text.
  const std::string kind = TRY(required_text("job kind", job.kind));
  const std::optional<std::string> payload = TRY(payload_text(job.payload));
  // The INSERT sets only these seven columns; state, progress, message and the other timestamps
  // come from the table itself.
  TRY(sql_of(conn).execute(
      "INSERT INTO jobs (kind, project_id, manual, priority, payload, total_units, created_at) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
      kind, job.project_id, job.manual, job.priority, payload, job.total_units, now));
  // The row is reread so the caller also sees the columns the table filled in. This relies on
  // last_insert_rowid still naming this insert.
  return get_job(conn, conn.last_insert_rowid());
}

std::expected<JobRow, StorageError> get_job(Connection& conn, std::int64_t id) {
  // The static is built once, on the first call, so prepare_cached receives the same text on every
  // call.
  static const std::string sql = sql_text(kSelectJobs, "WHERE id = ?1");
  auto stmt = TRY(sql_of(conn).prepare_cached(sql));
  return found_or_not_found(TRY(stmt.query_one(map_job_row, id)), "job", id);
}

std::expected<std::vector<JobRow>, StorageError> list_active_jobs(Connection& conn) {
  // The expression state = 'queued' is 0 for running rows and 1 for queued rows, so sorting it
  // ascending puts running jobs first. manual DESC puts 1 before 0. The keys after that are the
  // same as in next_queued_job.
  static const std::string sql =
      sql_text(kSelectJobs,
               "WHERE state IN ('queued', 'running') ORDER BY state = 'queued', manual DESC, "
               "priority DESC, total_units ASC, created_at ASC, id ASC");
  auto stmt = TRY(sql_of(conn).prepare_cached(sql));
  return stmt.query_all(map_job_row);
}

std::expected<std::optional<JobRow>, StorageError> next_queued_job(
    Connection& conn, std::span<const std::int64_t> busy_projects) {
  // NULL project ids are tested separately because NOT IN against a NULL value yields NULL, which
  // would drop jobs that have no project. Passing the busy ids as one JSON array means a single
  // cached statement works for any number of ids.
  static const std::string sql = sql_text(
      kSelectJobs,
      "WHERE state = 'queued' AND (project_id IS NULL OR project_id NOT IN "
      "(SELECT value FROM json_each(?1))) ORDER BY manual DESC, priority DESC, total_units ASC, "
      "created_at ASC, id ASC LIMIT 1");
  auto stmt = TRY(sql_of(conn).prepare_cached(sql));
  // For example, busy {3, 8} binds "[3,8]". An empty span binds "[]", json_each then gives no
  // rows, and no job is excluded because of its project.
  return stmt.query_one(map_job_row, fmt::format("[{}]", fmt::join(busy_projects, ",")));
}

std::expected<std::vector<JobRow>, StorageError> list_recent_jobs(Connection& conn) {
  static const std::string sql = sql_text(kSelectJobs, "ORDER BY id DESC LIMIT ?1");
  auto stmt = TRY(sql_of(conn).prepare_cached(sql));
  // The highest ids count as the newest. kRecentJobs is a size_t and is cast to a signed 64-bit
  // value for binding.
  return stmt.query_all(map_job_row, static_cast<std::int64_t>(kRecentJobs));
}

std::expected<std::vector<DoneRun>, StorageError> list_recent_done_runs(Connection& conn,
                                                                        std::string_view kind,
                                                                        std::int64_t limit) {
  // Runs whose duration_ms is NULL are skipped, i.e. those that ended without ever starting. Rows
  // are ordered by when the run ended, not when it started.
  auto stmt = TRY(sql_of(conn).prepare_cached(
      "SELECT duration_ms, total_units FROM jobs WHERE kind = ?1 AND state = 'done' AND "
      "duration_ms IS NOT NULL ORDER BY finished_at DESC LIMIT ?2"));
  return stmt.query_all(
      [](const Row& row) -> std::expected<DoneRun, StorageError> {
        return DoneRun{TRY(row.get<std::int64_t>(0)), TRY(row.get<std::uint32_t>(1))};
      },
      kind, limit);
}

// Example: a project's missed runs, latest first, are failed, failed, cancelled, failed, so nth is
// 1 to 4. The smallest cancelled nth is 3, giving 3 - 1 = 2 failures in a row. If the latest run
// is cancelled, the count is 0. If none is cancelled, MIN is NULL and COALESCE falls back to
// COUNT(*). A project that was never checked counts all of its missed runs.
std::expected<std::vector<MissedRuns>, StorageError> list_missed_automatic_runs(
    Connection& conn, std::string_view kind) {
  // nth numbers each project's missed runs from the latest back; the first
  // cancelled one among them ends the failures in a row.
  auto stmt = TRY(sql_of(conn).prepare_cached(
      "WITH missed AS (SELECT j.project_id, j.state, j.finished_at, ROW_NUMBER() OVER "
      "(PARTITION BY j.project_id ORDER BY j.finished_at DESC, j.id DESC) AS nth FROM jobs j "
      "JOIN projects p ON p.id = j.project_id WHERE j.kind = ?1 AND j.manual = 0 AND j.state IN "
      "('failed', 'cancelled') AND j.finished_at IS NOT NULL AND (p.last_checked_at IS NULL OR "
      "j.finished_at > p.last_checked_at)) "
      "SELECT project_id, MAX(finished_at), COALESCE(MIN(CASE WHEN state = 'cancelled' THEN nth "
      "END) - 1, COUNT(*)) FROM missed GROUP BY project_id ORDER BY project_id"));
  return stmt.query_all(
      [](const Row& row) -> std::expected<MissedRuns, StorageError> {
        // The three columns are the project, the latest finished_at among its missed runs, and the
        // computed count.
        return MissedRuns{TRY(row.get<std::int64_t>(0)), TRY(row.get<quor_core::TimePoint>(1)),
                          TRY(row.get<std::uint32_t>(2))};
      },
      kind);
}

std::expected<std::optional<JobRow>, StorageError> cancel_queued_job(Connection& conn,
                                                                     std::int64_t id,
                                                                     quor_core::TimePoint now) {
  // Because of the state = 'queued' guard, a running or finished job is left untouched.
  const auto changed = TRY(sql_of(conn).execute(
      "UPDATE jobs SET state = 'cancelled', finished_at = ?2 WHERE id = ?1 AND state = 'queued'",
      id, now));
  // The reread comes first, so an unknown id fails with NotFound while a known job that is not
  // queued gives an empty optional; the job stays in its current state.
  JobRow row = TRY(get_job(conn, id));
  if (changed == 0) return std::nullopt;
  return row;
}

std::expected<JobRow, StorageError> claim_job(Connection& conn, std::int64_t id,
                                              quor_core::TimePoint started_at) {
  // Only a queued job can be claimed. When two claims race for the same id, the second one finds
  // the job running and gets Conflict.
  return apply_job_update(
      conn, id,
      "UPDATE jobs SET state = 'running', started_at = ?2 WHERE id = ?1 AND state = 'queued'",
      started_at);
}

std::expected<JobRow, StorageError> set_job_progress(Connection& conn, std::int64_t id,
                                                     std::uint32_t done_units,
                                                     std::uint32_t total_units,
                                                     const std::optional<std::string>& message) {
  // A job that stopped running in the meantime (finished or requeued) refuses progress with
  // Conflict. done and total are stored exactly as given, with no comparison between them.
  return apply_job_update(conn, id,
                          "UPDATE jobs SET done_units = ?2, total_units = ?3, message = ?4 "
                          "WHERE id = ?1 AND state = 'running'",
                          done_units, total_units, message);
}

std::expected<JobRow, StorageError> finish_job(Connection& conn, std::int64_t id, JobState end,
                                               const std::optional<std::string>& error,
                                               quor_core::TimePoint finished_at) {
  // Checking before the SQL runs means a job can never be given a finished_at while its state
  // stays active.
  if (end == JobState::Queued || end == JobState::Running) {
    return std::unexpected(
        StorageError::invalid(fmt::format("a job cannot finish as {}", enum_text(end))));
  }
  // A queued job is also allowed to finish, which lets a job close before it was ever claimed. Its
  // started_at is NULL then, so the CASE leaves duration_ms NULL.
  return apply_job_update(
      conn, id,
      "UPDATE jobs SET state = ?2, error = ?3, finished_at = ?4, duration_ms = CASE WHEN "
      "started_at IS NULL THEN NULL ELSE ?4 - started_at END WHERE id = ?1 AND state IN "
      "('queued', 'running')",
      end, error, finished_at);
}

std::expected<void, StorageError> requeue_job(Connection& conn, std::int64_t id) {
  // Unlike requeue_interrupted_jobs, this also clears message, while total_units is kept. The
  // changed count is ignored, so an unknown id or a job that is not running still returns success.
  TRY(sql_of(conn).execute(
      "UPDATE jobs SET state = 'queued', started_at = NULL, done_units = 0, message = NULL "
      "WHERE id = ?1 AND state = 'running'",
      id));
  return {};
}

std::expected<std::int64_t, StorageError> requeue_interrupted_jobs(Connection& conn) {
  // There is no id filter: every running row goes back to the queue, including any a live runner
  // is still working on, and message is left as it was.
  const auto requeued = TRY(sql_of(conn).execute(
      "UPDATE jobs SET state = 'queued', started_at = NULL, done_units = 0 WHERE "
      "state = 'running'"));
  if (requeued > 0) {
    quor_core::log::info("engine::jobs", "requeued interrupted jobs",
                         {{"n", std::to_string(requeued)}});
  }
  return requeued;
}

std::expected<std::int64_t, StorageError> purge_finished_jobs(Connection& conn,
                                                              quor_core::TimePoint cutoff) {
  // A NULL finished_at never compares below the cut-off, so such rows are never deleted here.
  return sql_of(conn).execute(
      "DELETE FROM jobs WHERE state IN ('done', 'failed', 'cancelled') AND finished_at < ?1",
      cutoff);
}

}  // namespace storage::repos
