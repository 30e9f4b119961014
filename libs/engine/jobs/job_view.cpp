/*
 * Turns a stored job row into the view sent to the page: a title from the kind, the project's
 * name, a status word and timestamps in seconds. Queued and running jobs also get an estimate
 * built from the median rate of recent finished runs of the same kind. JobViewReader caches names
 * per project and rates per kind. job_view then builds the Job from the row and those reads
 * without touching the database.
 */
#include "engine/jobs/job_view.h"

#include <array>
#include <cmath>
#include <limits>
#include <variant>

#include "engine/base/db_call.h"
#include "engine/jobs/job_task_json.h"
#include "quor-core/metrics/median.h"
#include "quor-core/try.h"
#include "storage/repos/projects.h"

namespace engine::jobs {
namespace {

namespace repos = storage::repos;

// One title per kind, indexed by the JobKind that job_kind_from_text gives, so the order here must
// follow that enumeration's order.
constexpr std::array<std::string_view, 10> kJobTitles = {
    "Checking ranks",      "Fetching popularity",
    "Brainstorming",       "Suggesting keywords",
    "Localizing keywords", "Optimizing listing",
    "Publishing listing",  "Importing",
    "Syncing app",         "Assistant"};

bool localizes_listing(const repos::JobRow& row) {
  // Only an optimizer job may be one; the others' payloads are not read.
  if (!row.payload || jobs::job_kind_from_text(row.kind) != jobs::JobKind::Optimizer) return false;
  // A payload that fails to parse counts as not localizing, which leaves the optimizer kind's own
  // title.
  const auto task = jobs::read_job_task_text(*row.payload);
  return task && std::holds_alternative<jobs::task::OptimizerLocalize>(*task);
}

bool is_active_state(repos::JobState state) {
  return state == repos::JobState::Queued || state == repos::JobState::Running;
}

JobStatus job_status_of(repos::JobState state) {
  switch (state) {
    case repos::JobState::Queued:
      return JobStatus::Queued;
    case repos::JobState::Running:
      return JobStatus::Running;
    case repos::JobState::Done:
      return JobStatus::Done;
    case repos::JobState::Failed:
      return JobStatus::Failed;
    case repos::JobState::Cancelled:
      return JobStatus::Stopped;
  }
  // Reached only for a value outside the listed states, which then shows as queued.
  return JobStatus::Queued;
}

std::optional<std::string> seconds_text(const std::optional<quor_core::TimePoint>& time) {
  if (!time) return std::nullopt;
  return quor_core::rfc3339_seconds(*time);
}

std::expected<std::optional<std::string>, storage::StorageError> job_project_name(
    storage::Connection& conn, const repos::JobRow& row) {
  if (!row.project_id) return std::nullopt;
  auto project = repos::get_project(conn, *row.project_id);
  // A failed or empty lookup gives no name rather than an error, so the label falls back to the
  // bare title.
  if (!project) return std::nullopt;
  return std::move(project->name);
}

std::expected<std::vector<double>, storage::StorageError> recent_rates(storage::Connection& conn,
                                                                       std::string_view kind) {
  std::vector<double> rates;
  for (const repos::DoneRun& run : TRY(repos::list_recent_done_runs(conn, kind, kEtaSampleRuns))) {
    // Runs with zero units are skipped, which also avoids dividing by zero; for example, 30000 ms
    // over 12 units gives 2500.
    if (run.total_units > 0)
      rates.push_back(static_cast<double>(run.duration_ms) / run.total_units);
  }
  return rates;
}

std::string label_of(std::string_view title, const std::optional<std::string>& name) {
  std::string label(title);
  if (name && !name->empty()) {
    // Adds a middle dot between title and name, as in "Checking ranks · My App"; an empty name
    // adds nothing.
    label += " \u00b7 ";
    label += *name;
  }
  return label;
}

}  // namespace

std::string_view to_text(JobStatus status) {
  return api::kJobStatusNames[static_cast<std::size_t>(status)];
}

std::string_view job_title(const repos::JobRow& row) {
  // Checked first so that the localize title wins over the optimizer kind's title.
  if (localizes_listing(row)) return "Localizing listing";
  return kJobTitles[static_cast<std::size_t>(jobs::job_kind_from_text(row.kind))];
}

std::uint32_t eta_seconds(std::uint32_t done_units, std::uint32_t total_units,
                          std::span<const double> millis_per_unit) {
  const double rate = quor_core::median(millis_per_unit).value_or(kDefaultMillisPerUnit);
  // Clamped at zero when done exceeds total, so the unsigned subtraction never wraps.
  const std::uint32_t remaining = total_units > done_units ? total_units - done_units : 0;
  // For example, 7 units left at 2500 ms each gives 17500 / 1000 = 17.5, which rounds up to 18
  // seconds.
  const double seconds = std::ceil(remaining * rate / 1000);
  constexpr double kMax = std::numeric_limits<std::uint32_t>::max();
  if (!(seconds > 0)) return 0;  // also a NaN rate
  // Saturates at the uint32 maximum instead of converting an out-of-range double.
  return seconds >= kMax ? std::numeric_limits<std::uint32_t>::max()
                         : static_cast<std::uint32_t>(seconds);
}

std::expected<JobViewRows, storage::StorageError> read_job_view_rows(storage::Connection& conn,
                                                                     const repos::JobRow& row) {
  return JobViewReader(conn).rows_of(row);
}

std::expected<JobViewRows, storage::StorageError> JobViewReader::rows_of(const repos::JobRow& row) {
  JobViewRows rows;
  if (row.project_id) {
    // A cached entry, even an empty name, is reused, so a project that cannot be read is looked up
    // only once per reader.
    auto name = names_.find(*row.project_id);
    if (name == names_.end()) {
      // A storage error returns before anything is cached, so a later call reads again.
      name = names_.emplace(*row.project_id, TRY(job_project_name(conn_, row))).first;
    }
    rows.project_name = name->second;
  }
  if (is_active_state(row.state)) {
    auto rates = rates_.find(row.kind);
    if (rates == rates_.end())
      rates = rates_.emplace(row.kind, TRY(recent_rates(conn_, row.kind))).first;
    rows.millis_per_unit = rates->second;
  }
  return rows;
}

Job job_view(const repos::JobRow& row, const JobViewRows& rows,
             std::optional<quor_core::TimePoint> paused_until) {
  Job job;
  job.id = std::to_string(row.id);
  job.kind = jobs::job_kind_from_text(row.kind);
  if (row.project_id) job.project_id = std::to_string(*row.project_id);
  job.label = label_of(job_title(row), rows.project_name);
  job.status = job_status_of(row.state);
  job.done = row.done_units;
  job.total = row.total_units;
  if (is_active_state(row.state)) {
    job.eta_seconds = eta_seconds(row.done_units, row.total_units, rows.millis_per_unit);
  }
  job.started_at = seconds_text(row.started_at);
  job.finished_at = seconds_text(row.finished_at);
  job.error = row.error;
  job.manual = row.manual;
  job.message = row.message;
  job.paused_until = seconds_text(paused_until);
  return job;
}

std::expected<Job, ApiError> load_job_view(const Engine& engine, const repos::JobRow& row) {
  const JobViewRows rows = TRY(with_db(
      engine.db(), [&](storage::Connection& conn) { return read_job_view_rows(conn, row); }));
  return job_view(row, rows, engine.pauses().paused_until(row.id));
}

}  // namespace engine::jobs
