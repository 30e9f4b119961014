#pragma once

// The job as the page and the bridge show it: a title by kind, the
// project's name, the status word, and an estimate of the time left taken
// from the recent runs of the same kind.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "quor-core/time.h"
#include "storage/error.h"
#include "storage/repos/jobs.h"
#include "storage/shared_connection.h"

namespace storage::repos {

enum class JobKind : std::uint8_t {
  Check,
  Popularity,
  Brainstorm,
  Suggest,
  Localize,
  Optimizer,
  Publish,
  Import,
  Resync,
  Assistant,
};

inline constexpr std::array<std::string_view, 10> kJobKindTexts = {
    "check",     "popularity", "brainstorm", "suggest", "localize",
    "optimizer", "publish",    "import",     "resync",  "assistant"};

std::string_view to_text(JobKind kind);
// Exact comparison; any other text (an old or misspelt kind) is Check.
JobKind job_kind_from_text(std::string_view text);

// A cancelled job is shown as stopped.
enum class JobStatus : std::uint8_t { Queued, Running, Done, Failed, Stopped };

std::string_view to_text(JobStatus status);

struct Job {
  std::string id;  // decimal
  JobKind kind = JobKind::Check;
  std::optional<std::string> project_id;  // decimal
  std::string label;  // the title, then " · " and the project's name when it has one
  JobStatus status = JobStatus::Queued;
  std::uint32_t done = 0;
  std::uint32_t total = 0;
  std::optional<std::uint32_t> eta_seconds;  // for queued and running jobs only
  // RFC 3339 UTC with whole seconds: "2025-03-01T08:15:00Z".
  std::optional<std::string> started_at;
  std::optional<std::string> finished_at;
  std::optional<std::string> error;
  bool manual = false;
  std::optional<std::string> message;       // the latest progress note
  std::optional<std::string> paused_until;  // while the store throttles the job
};

// "Checking ranks", ..., or "Localizing listing" for a payload whose "task"
// is "optimizer_localize", whatever the kind.
std::string_view job_title(const JobRow& row);

// Recent runs of one kind taken for an estimate.
inline constexpr std::int64_t kEtaSampleRuns = 50;
// The rate assumed when no finished run of the kind gives one.
inline constexpr double kDefaultMillisPerUnit = 2500;

// Seconds left for the units not yet done at the median of the given
// milliseconds per unit (kDefaultMillisPerUnit for none), rounded up.
std::uint32_t eta_seconds(std::uint32_t done_units, std::uint32_t total_units,
                          std::span<const double> millis_per_unit);

// Builds the view of `row`. `paused_until` comes from the runner's map of
// paused jobs, looked up by the caller under that map's own lock. Takes the
// database lock twice, briefly (project name, then estimate). A project
// that cannot be read is shown without a name; a poisoned lock or a failing
// estimate query fails the view.
std::expected<Job, StorageError> job_view(const SharedConnection& db, const JobRow& row,
                                          std::optional<quor_core::TimePoint> paused_until);

}  // namespace storage::repos
