/*
 * Turns a JobTask into a jobs row and tells listeners about it. insert_job builds the NewJob from
 * the task's kind, project and JSON payload and writes it on the caller's connection. enqueue_job
 * runs that under write_db, then announce_job publishes the row and wakes the pump.
 * record_stopped_job writes and finishes its row in one atomic run and publishes without waking
 * the pump.
 */
#include "engine/jobs/enqueue.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/base/db_call.h"
#include "engine/jobs/job_events.h"
#include "engine/jobs/job_task_json.h"
#include "storage/repos/terms.h"
#include "storage/sql.h"

namespace engine::jobs {

namespace {

// Only these two kinds size their work by phrase pairs; every other alternative counts one unit.
bool counts_phrases(const JobTask& task) {
  return std::holds_alternative<task::Check>(task) ||
         std::holds_alternative<task::Popularity>(task);
}

std::expected<std::uint32_t, storage::StorageError> work_units(storage::Connection& conn,
                                                               const JobTask& task) {
  if (!counts_phrases(task)) return 1;
  // Check and Popularity always carry a project, so the dereference has a value. Only the project
  // id is passed, so the task's markets do not change the count.
  const auto pairs = TRY(storage::repos::list_project_market_phrases(conn, *job_project_id(task)));
  constexpr std::size_t kMax = std::numeric_limits<std::uint32_t>::max();
  // A project with no pairs still gets one unit (0 pairs gives 1, 240 gives 240), and a count past
  // the 32-bit range is capped, not wrapped by the cast.
  return static_cast<std::uint32_t>(std::clamp<std::size_t>(pairs.size(), 1, kMax));
}

}  // namespace

std::expected<storage::repos::JobRow, ApiError> insert_job(storage::Connection& conn,
                                                           const JobTask& task, bool manual,
                                                           quor_core::TimePoint now) {
  // Counted on the caller's connection before anything is written, so a failed count inserts no
  // row.
  const std::uint32_t units = TRY(from_storage(work_units(conn, task)));
  // NewJob holds only this payload's address, so the payload must stay alive until the insert
  // below returns.
  const nlohmann::json payload = job_task_to_value(task);
  const storage::repos::NewJob job{
      .kind = std::string(to_text(job_kind(task))),
      .project_id = job_project_id(task),
      .manual = manual,
      .priority = 0,
      .payload = &payload,
      .total_units = units,
  };
  return from_storage(storage::repos::insert_job(conn, job, now));
}

void announce_job(const Engine& engine, const storage::repos::JobRow& row) {
  publish_job(engine, row);
  engine.pump_wake().notify();
}

std::expected<storage::repos::JobRow, ApiError> enqueue_job(const Engine& engine, JobTask task,
                                                            bool manual) {
  // Read before write_db takes the writer's lock, so the row carries the time the call began.
  const auto created_at = engine.clock().now();
  auto row = TRY(write_db(engine.db(), [&](storage::Connection& conn) {
    return insert_job(conn, task, manual, created_at);
  }));
  // Runs only after write_db has returned, outside the lock; a failed insert leaves through TRY
  // and nothing is announced.
  announce_job(engine, row);
  return row;
}

std::expected<storage::repos::JobRow, ApiError> record_stopped_job(const Engine& engine,
                                                                   JobTask task,
                                                                   std::string error) {
  const nlohmann::json payload = job_task_to_value(task);
  const storage::repos::NewJob job{
      .kind = std::string(to_text(job_kind(task))),
      .project_id = job_project_id(task),
      .manual = true,
      .priority = 0,
      .payload = &payload,
      .total_units = 1,
  };
  const auto now = engine.clock().now();
  auto row = TRY(with_db(engine.db(), [&](storage::Connection& conn) {
    // Both writes go through one run_atomic call, so the insert and its finish are applied
    // together.
    return storage::run_atomic(
        conn, [&]() -> std::expected<storage::repos::JobRow, storage::StorageError> {
          const auto inserted = TRY(storage::repos::insert_job(conn, job, now));
          // The stopped job is stored as Cancelled, with `error` as its text and the same
          // timestamp as its insert.
          return storage::repos::finish_job(conn, inserted.id, storage::repos::JobState::Cancelled,
                                            error, now);
        });
  }));
  // No pump wake: the row is already finished, so the pump has nothing to start.
  publish_job(engine, row);
  return row;
}

std::expected<void, ApiError> queue_follow_up_check(
    const Engine& engine, std::int64_t project_id,
    std::optional<std::vector<std::string>> markets) {
  // force is false, so phrases already searched today are not searched again; the created row is
  // dropped and only a failure is passed on.
  TRY(enqueue_job(engine, task::Check{project_id, std::move(markets), false}, /*manual=*/true));
  return {};
}

}  // namespace engine::jobs
