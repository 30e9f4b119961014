#pragma once

// Putting work in the persistent job queue. Long work never runs inside a
// command: it becomes a queued jobs row that the job pump starts in queue
// order (running first, then manual before scheduled, higher priority,
// fewer units, older, lower id).
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "engine/jobs/job_task.h"
#include "storage/repos/jobs.h"

namespace engine::jobs {

// Inserts the task's job (queued, priority 0) and returns the row; then
// sends its view and wakes the pump. `manual` is false only for the
// scheduler's jobs. A check or popularity job counts one unit per (country,
// phrase) pair of the project's visible keywords in its markets (at least
// one, whatever markets the task picks); any other job one unit. On failure
// nothing is inserted, sent or woken.
std::expected<storage::repos::JobRow, ApiError> enqueue_job(const Engine& engine, JobTask task,
                                                            bool manual);

// A manual job that ends as stopped without ever being queued, its `error`
// saying why: work that was asked for and not done leaves a row in the jobs
// list (an agent's publish the user did not approve in time). The row is
// inserted and closed in one step, so the pump never sees it queued. Its
// view is sent; nothing is woken.
std::expected<storage::repos::JobRow, ApiError> record_stopped_job(const Engine& engine,
                                                                   JobTask task, std::string error);

// enqueue_job in two halves, for a command that queues its job within its
// own hold of the writer's lock: insert_job writes the row on the writer's
// connection, and announce_job, called once the lock is released, sends
// the job's view and wakes the pump.
std::expected<storage::repos::JobRow, ApiError> insert_job(storage::Connection& conn,
                                                           const JobTask& task, bool manual,
                                                           quor_core::TimePoint now);
void announce_job(const Engine& engine, const storage::repos::JobRow& row);

// The manual check job that set-up, brainstorm, suggestion and localisation
// queue for their project when they end: all markets unless `markets`
// names some, never forced.
std::expected<void, ApiError> queue_follow_up_check(
    const Engine& engine, std::int64_t project_id,
    std::optional<std::vector<std::string>> markets = std::nullopt);

}  // namespace engine::jobs
