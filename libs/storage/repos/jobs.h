#pragma once

// The persistent job queue and its history. A job is inserted queued,
// claimed (running), updated with progress and closed as done, failed or
// cancelled; those three are final. Every transition is guarded by the
// states it may start from, so of two competing transitions the later one
// meets the new state and is refused.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "quor-core/time.h"
#include "storage/connection.h"
#include "storage/enum_column.h"
#include "storage/error.h"
#include "storage/row.h"

namespace storage::repos {

// Cancelled means stopped by the user; a job interrupted by shutdown is
// queued again instead.
enum class JobState : std::uint8_t { Queued, Running, Done, Failed, Cancelled };

struct JobRow {
  std::int64_t id = 0;
  std::string kind;  // the JobKind text as stored
  std::optional<std::int64_t> project_id;
  JobState state = JobState::Queued;
  bool manual = false;                 // queued by a user action or another job, not the scheduler
  std::int64_t priority = 0;           // higher first
  std::optional<std::string> payload;  // the task as compact JSON text
  std::uint32_t done_units = 0;
  std::uint32_t total_units = 0;
  std::optional<std::string> message;  // the latest progress note
  std::optional<std::string> error;    // why a failed job failed
  quor_core::TimePoint created_at;
  std::optional<quor_core::TimePoint> started_at;
  std::optional<quor_core::TimePoint> finished_at;
  std::optional<std::int64_t> duration_ms;  // absent when it ended without starting
};

struct NewJob {
  std::string kind;
  std::optional<std::int64_t> project_id = std::nullopt;
  bool manual = false;
  std::int64_t priority = 0;
  const nlohmann::json* payload = nullptr;  // stored as compact JSON; nullptr stores NULL
  std::uint32_t total_units = 0;
};

inline constexpr std::size_t kRecentJobs = 20;

std::expected<JobRow, StorageError> map_job_row(const Row& row);

// The kind is trimmed (Invalid "job kind must not be empty"); the new row
// is queued with no progress.
std::expected<JobRow, StorageError> insert_job(Connection& conn, const NewJob& job,
                                               quor_core::TimePoint now);
std::expected<JobRow, StorageError> get_job(Connection& conn, std::int64_t id);
// Queue order: running first, then manual before automatic, higher
// priority, fewer units, older, lower id.
std::expected<std::vector<JobRow>, StorageError> list_active_jobs(Connection& conn);
// The first queued job in queue order whose project is none of
// `busy_projects` (a job without a project always qualifies); none when
// there is no such job. Reads one row, however long the queue.
std::expected<std::optional<JobRow>, StorageError> next_queued_job(
    Connection& conn, std::span<const std::int64_t> busy_projects);
// The kRecentJobs newest jobs of any state, newest first.
std::expected<std::vector<JobRow>, StorageError> list_recent_jobs(Connection& conn);

// A run that ended done, with how long it took and how many units it had.
struct DoneRun {
  std::int64_t duration_ms = 0;
  std::uint32_t total_units = 0;
};

// The `limit` latest runs of the kind (as stored) that ended done after
// starting, latest first.
std::expected<std::vector<DoneRun>, StorageError> list_recent_done_runs(Connection& conn,
                                                                        std::string_view kind,
                                                                        std::int64_t limit);

// The automatic jobs of the kind (as stored) that ended without doing their
// work (failed or cancelled) after their project's last check, summed up per
// project that has any, in project id order. Manual jobs are left out.
struct MissedRuns {
  std::int64_t project_id = 0;
  quor_core::TimePoint last_finished_at;  // when the latest of them ended
  // How many failed one after another up to and including the latest: 0
  // when the latest was cancelled, and a cancelled one ends the count.
  std::uint32_t failed_in_a_row = 0;

  friend bool operator==(const MissedRuns&, const MissedRuns&) = default;
};
std::expected<std::vector<MissedRuns>, StorageError> list_missed_automatic_runs(
    Connection& conn, std::string_view kind);

// Closes a queued job as cancelled; nothing when the job exists but is no
// longer queued (a running job is stopped through its token instead).
std::expected<std::optional<JobRow>, StorageError> cancel_queued_job(Connection& conn,
                                                                     std::int64_t id,
                                                                     quor_core::TimePoint now);

// The runner's transitions. Each returns the row after the change, NotFound
// for an unknown id, or Conflict "job <id> is <state>" when the job was not
// in a state the transition starts from.
std::expected<JobRow, StorageError> claim_job(Connection& conn, std::int64_t id,
                                              quor_core::TimePoint started_at);
std::expected<JobRow, StorageError> set_job_progress(Connection& conn, std::int64_t id,
                                                     std::uint32_t done_units,
                                                     std::uint32_t total_units,
                                                     const std::optional<std::string>& message);
// `end` is Done, Failed or Cancelled (Invalid otherwise). The duration is
// counted from the start, and absent for a job that never started.
std::expected<JobRow, StorageError> finish_job(Connection& conn, std::int64_t id, JobState end,
                                               const std::optional<std::string>& error,
                                               quor_core::TimePoint finished_at);
// Puts a running job back in the queue with its progress cleared, for a
// shutdown that interrupted it; any other state is left alone.
std::expected<void, StorageError> requeue_job(Connection& conn, std::int64_t id);

// Puts every job an earlier run left running back in the queue, from the
// start; returns how many. Logs "requeued interrupted jobs" when any were.
std::expected<std::int64_t, StorageError> requeue_interrupted_jobs(Connection& conn);

// Deletes the done, failed and cancelled jobs that finished before the
// cut-off; returns how many.
std::expected<std::int64_t, StorageError> purge_finished_jobs(Connection& conn,
                                                              quor_core::TimePoint cutoff);

}  // namespace storage::repos

namespace storage {

template <>
struct EnumColumn<repos::JobState> : NamedEnum<EnumColumn<repos::JobState>, repos::JobState> {
  static constexpr std::string_view kName = "JobState";
  static constexpr std::array<std::string_view, 5> kTexts = {"queued", "running", "done", "failed",
                                                             "cancelled"};
};

}  // namespace storage
