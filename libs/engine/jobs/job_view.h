#pragma once

// The job as the page and the bridge show it: a title by kind, the
// project's name, the status word, and an estimate of the time left taken
// from the recent runs of the same kind. Storage hands back the job's row;
// its kind and payload are read and worded here.
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "engine/jobs/job_kind.h"
#include "quor-core/time.h"
#include "storage/connection.h"
#include "storage/error.h"
#include "storage/repos/jobs.h"

namespace engine::jobs {

using api::Job;
using api::JobStatus;

std::string_view to_text(JobStatus status);

// "Checking ranks", ..., or "Localizing listing" for a job whose task is
// optimizer_localize, whatever the kind.
std::string_view job_title(const storage::repos::JobRow& row);

// Recent runs of one kind taken for an estimate.
inline constexpr std::int64_t kEtaSampleRuns = 50;
// The rate assumed when no finished run of the kind gives one.
inline constexpr double kDefaultMillisPerUnit = 2500;

// Seconds left for the units not yet done at the median of the given
// milliseconds per unit (kDefaultMillisPerUnit for none), rounded up.
std::uint32_t eta_seconds(std::uint32_t done_units, std::uint32_t total_units,
                          std::span<const double> millis_per_unit);

// What a job's view reads besides its row.
struct JobViewRows {
  // None when the job has no project or the project cannot be read
  // (deleted meanwhile, say).
  std::optional<std::string> project_name;
  // Milliseconds per unit of the latest successful runs of the kind, for
  // queued and running jobs; runs without units give no rate.
  std::vector<double> millis_per_unit;
};

// Reads on a connection whose lock the caller holds.
std::expected<JobViewRows, storage::StorageError> read_job_view_rows(
    storage::Connection& conn, const storage::repos::JobRow& row);

// The same for many jobs under one hold of the lock: each project's name
// and each kind's recent runs are read once, however many jobs share them,
// so a full queue costs a read little more than an empty one.
class JobViewReader {
 public:
  explicit JobViewReader(storage::Connection& conn) : conn_(conn) {}
  std::expected<JobViewRows, storage::StorageError> rows_of(const storage::repos::JobRow& row);

 private:
  storage::Connection& conn_;
  std::map<std::int64_t, std::optional<std::string>> names_;
  std::map<std::string, std::vector<double>, std::less<>> rates_;
};

// The view of `row` from what was read for it. `paused_until` comes from
// the engine's map of paused jobs, looked up under that map's own lock, not
// the database's.
Job job_view(const storage::repos::JobRow& row, const JobViewRows& rows,
             std::optional<quor_core::TimePoint> paused_until);

// Reads under one hold of the database lock, then looks the pause up.
std::expected<Job, ApiError> load_job_view(const Engine& engine, const storage::repos::JobRow& row);

}  // namespace engine::jobs
