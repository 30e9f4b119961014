/*
 * Turns a stored JobRow into the Job shown to the user. It maps the kind text and state to enums,
 * and builds a label from a title and the project's name. For queued or running jobs it also
 * estimates the remaining seconds from the median milliseconds per unit of recent finished runs of
 * the same kind. project_name and recent_rates each take the shared connection's lock separately,
 * and job_view holds no lock of its own.
 */
#include "storage/repos/job_view.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <nlohmann/json.hpp>

#include "quor-core/metrics/median.h"
#include "quor-core/try.h"
#include "storage/repos/projects.h"

namespace storage::repos {
namespace {

// Indexed by JobKind through job_kind_from_text, so the entries must follow the enum's order.
constexpr std::array<std::string_view, 10> kTitles = {"Checking ranks",      "Fetching popularity",
                                                      "Brainstorming",       "Suggesting keywords",
                                                      "Localizing keywords", "Optimizing listing",
                                                      "Publishing listing",  "Importing",
                                                      "Syncing app",         "Assistant"};

// Indexed by JobStatus; status_of maps a cancelled job to Stopped, which shows here as "stopped".
constexpr std::array<std::string_view, 5> kStatusTexts = {"queued", "running", "done", "failed",
                                                          "stopped"};

// Parsing never throws: malformed JSON yields a value that is not an object, so the result is
// false. Only a "task" member equal to "optimizer_localize" gives true.
bool localizes_listing(const JobRow& row) {
  if (!row.payload) return false;
  const auto payload = nlohmann::json::parse(*row.payload, nullptr, /*allow_exceptions=*/false);
  if (!payload.is_object()) return false;
  const auto task = payload.find("task");
  return task != payload.end() && *task == "optimizer_localize";
}

// The return after the switch covers values outside the enum's cases.
JobStatus status_of(JobState state) {
  switch (state) {
    case JobState::Queued:
      return JobStatus::Queued;
    case JobState::Running:
      return JobStatus::Running;
    case JobState::Done:
      return JobStatus::Done;
    case JobState::Failed:
      return JobStatus::Failed;
    case JobState::Cancelled:
      return JobStatus::Stopped;
  }
  return JobStatus::Queued;
}

std::optional<std::string> seconds_text(const std::optional<quor_core::TimePoint>& time) {
  if (!time) return std::nullopt;
  return quor_core::rfc3339_seconds(*time);
}

// The project's name, or nothing when the job has no project or the project
// cannot be read (deleted meanwhile, say).
std::expected<std::optional<std::string>, StorageError> project_name(const SharedConnection& db,
                                                                     const JobRow& row) {
  // The lock is taken only when the job has a project. A failed lock is returned as an error, but
  // a failed project read only drops the name.
  if (!row.project_id) return std::nullopt;
  auto conn = TRY(db.lock());
  auto project = get_project(*conn, *row.project_id);
  if (!project) return std::nullopt;
  return std::move(project->name);
}

// Milliseconds per unit of the latest successful runs of the kind (as
// stored); runs without units count towards the sample but give no rate.
std::expected<std::vector<double>, StorageError> recent_rates(const SharedConnection& db,
                                                              std::string_view kind) {
  // The lock is held for the whole query loop. At most kEtaSampleRuns rows are read, newest
  // finished_at first.
  auto conn = TRY(db.lock());
  auto stmt = TRY(conn->prepare_cached(
      "SELECT duration_ms, total_units FROM jobs WHERE kind = ?1 AND state = 'done' AND "
      "duration_ms IS NOT NULL ORDER BY finished_at DESC LIMIT ?2"));
  TRY(stmt.start(kind, kEtaSampleRuns));
  std::vector<double> rates;
  while (TRY(stmt.step())) {
    const Row row = stmt.row();
    const auto duration = TRY(row.get<std::int64_t>(0));
    const auto units = TRY(row.get<std::uint32_t>(1));
    // For example, a run of 12000 ms over 40 units gives 300 ms per unit. A run with 0 units is
    // skipped, so the vector can be shorter than the sample or empty.
    if (units > 0) rates.push_back(static_cast<double>(duration) / units);
  }
  return rates;
}

std::string label_of(std::string_view title, const std::optional<std::string>& name) {
  std::string label(title);
  // For example, "Checking ranks" with the name "Notes" gives "Checking ranks · Notes". A missing
  // or empty name leaves the title alone.
  if (name && !name->empty()) {
    label += " \u00b7 ";
    label += *name;
  }
  return label;
}

}  // namespace

std::string_view to_text(JobKind kind) {
  return kJobKindTexts[static_cast<std::size_t>(kind)];
}

// Unknown kind text falls back to Check, so such a job gets the first title in kTitles.
JobKind job_kind_from_text(std::string_view text) {
  const auto found = std::find(kJobKindTexts.begin(), kJobKindTexts.end(), text);
  if (found == kJobKindTexts.end()) return JobKind::Check;
  return static_cast<JobKind>(found - kJobKindTexts.begin());
}

std::string_view to_text(JobStatus status) {
  return kStatusTexts[static_cast<std::size_t>(status)];
}

std::string_view job_title(const JobRow& row) {
  if (localizes_listing(row)) return "Localizing listing";
  return kTitles[static_cast<std::size_t>(job_kind_from_text(row.kind))];
}

// For example, with rates {200, 250, 400} the median is 250. With done 10 and total 50, 40
// remaining × 250 / 1000 gives 10 seconds. An empty rate list uses kDefaultMillisPerUnit, and done
// at or above total gives 0. The product is computed in double, so a large remaining count cannot
// wrap.
std::uint32_t eta_seconds(std::uint32_t done_units, std::uint32_t total_units,
                          std::span<const double> millis_per_unit) {
  const double rate = quor_core::median(millis_per_unit).value_or(kDefaultMillisPerUnit);
  const std::uint32_t remaining = total_units > done_units ? total_units - done_units : 0;
  const double seconds = std::ceil(remaining * rate / 1000);
  constexpr double kMax = std::numeric_limits<std::uint32_t>::max();
  // A NaN comparison is false, so a NaN rate returns 0 here too.
  if (!(seconds > 0)) return 0;  // also a NaN rate
  // Results too large for uint32 are clamped to its maximum rather than converted out of range.
  return seconds >= kMax ? std::numeric_limits<std::uint32_t>::max()
                         : static_cast<std::uint32_t>(seconds);
}

std::expected<Job, StorageError> job_view(const SharedConnection& db, const JobRow& row,
                                          std::optional<quor_core::TimePoint> paused_until) {
  Job job;
  job.id = std::to_string(row.id);
  job.kind = job_kind_from_text(row.kind);
  if (row.project_id) job.project_id = std::to_string(*row.project_id);
  // The only error project_name can return comes from taking the lock.
  job.label = label_of(job_title(row), TRY(project_name(db, row)));
  job.status = status_of(row.state);
  job.done = row.done_units;
  job.total = row.total_units;
  // Only queued and running jobs get an estimate and the extra rates query; finished jobs leave
  // eta_seconds at its default.
  if (row.state == JobState::Queued || row.state == JobState::Running) {
    const std::vector<double> rates = TRY(recent_rates(db, row.kind));
    job.eta_seconds = eta_seconds(row.done_units, row.total_units, rates);
  }
  job.started_at = seconds_text(row.started_at);
  job.finished_at = seconds_text(row.finished_at);
  job.error = row.error;
  job.manual = row.manual;
  job.message = row.message;
  // The pause time comes from the caller, not from the row, and is formatted the same way as the
  // other times.
  job.paused_until = seconds_text(paused_until);
  return job;
}

}  // namespace storage::repos
