#include "engine/scheduler/scheduled_checks.h"

#include <algorithm>
#include <bit>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/base/db_call.h"
#include "engine/jobs/enqueue.h"
#include "quor-core/try.h"
#include "storage/repos/jobs.h"
#include "storage/repos/settings.h"

namespace engine::scheduler {
namespace {

namespace repos = storage::repos;
using quor_core::CheckSchedule;
using repos::Project;
using std::chrono::seconds;

constexpr std::int64_t kJitterWindowSeconds = 4 * 3600;

std::uint64_t split_mix64(std::uint64_t x) {
  std::uint64_t z = x + 0x9E3779B97F4A7C15u;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

struct SchedulesRead {
  CheckSchedule global = CheckSchedule::Off;
  std::vector<Project> projects;
  std::unordered_set<std::int64_t> checking;  // projects with a check queued or running
  // When each project's latest scheduled check that checked nothing ended.
  std::unordered_map<std::int64_t, quor_core::TimePoint> failed_attempts;
};

std::expected<SchedulesRead, storage::StorageError> read_schedules(storage::Connection& conn) {
  SchedulesRead read;
  read.global = TRY(repos::read_check_schedule(conn));
  read.projects = TRY(repos::list_projects(conn));
  const std::string_view check = jobs::to_text(jobs::JobKind::Check);
  for (const repos::JobRow& row : TRY(repos::list_active_jobs(conn))) {
    if (row.kind == check && row.project_id) read.checking.insert(*row.project_id);
  }
  for (const repos::ProjectJobEnd& end :
       TRY(repos::list_last_unfinished_automatic_jobs(conn, check))) {
    read.failed_attempts.emplace(end.project_id, end.finished_at);
  }
  return read;
}

// The interval counts from the last check, or from a later scheduled
// attempt that failed (the store unreachable, say): a project that keeps
// failing is tried once per interval, not at every tick, while its last
// check time stays the last time it really was checked.
bool is_due(const Project& project, std::optional<quor_core::TimePoint> failed_attempt,
            CheckSchedule global, quor_core::TimePoint now) {
  const CheckSchedule schedule =
      project.auto_check == CheckSchedule::Inherit ? global : project.auto_check;
  const std::optional<seconds> interval = check_interval(schedule);
  if (!interval) return false;
  std::optional<quor_core::TimePoint> last = project.last_checked_at;
  if (failed_attempt && (!last || *last < *failed_attempt)) last = failed_attempt;
  if (!last) return true;
  return *last + *interval + check_jitter(*last, project.id) <= now;
}

// The due projects in the order they are queued in.
std::vector<Project> due_projects(
    std::vector<Project> projects,
    const std::unordered_map<std::int64_t, quor_core::TimePoint>& failed_attempts,
    CheckSchedule global, quor_core::TimePoint now) {
  std::erase_if(projects, [&](const Project& project) {
    const auto attempt = failed_attempts.find(project.id);
    return !is_due(project,
                   attempt == failed_attempts.end() ? std::nullopt : std::optional(attempt->second),
                   global, now);
  });
  // An absent time orders first.
  std::ranges::stable_sort(projects, [](const Project& a, const Project& b) {
    return std::tie(a.last_checked_at, a.id) < std::tie(b.last_checked_at, b.id);
  });
  return projects;
}

}  // namespace

std::optional<seconds> check_interval(CheckSchedule schedule) {
  switch (schedule) {
    case CheckSchedule::Inherit:
    case CheckSchedule::Off:
      return std::nullopt;
    case CheckSchedule::Daily:
      return std::chrono::days(1);
    case CheckSchedule::Weekly:
      return std::chrono::days(7);
    case CheckSchedule::Biweekly:
      return std::chrono::days(14);
    case CheckSchedule::Monthly:
      return std::chrono::days(30);  // not a calendar month
  }
  return std::nullopt;
}

seconds check_jitter(quor_core::TimePoint last_checked_at, std::int64_t project_id) {
  const auto whole_seconds = std::chrono::floor<seconds>(last_checked_at).time_since_epoch();
  const std::uint64_t seed = std::rotl(static_cast<std::uint64_t>(whole_seconds.count()), 32) ^
                             static_cast<std::uint64_t>(project_id);
  const auto offset = static_cast<std::int64_t>(split_mix64(seed) % kJitterWindowSeconds);
  return seconds(offset - kJitterWindowSeconds / 2);
}

std::expected<void, ApiError> queue_scheduled_checks(const Engine& engine) {
  const quor_core::TimePoint now = engine.clock().now();
  SchedulesRead read = TRY(with_db(engine.db(), read_schedules));
  std::size_t queued = 0;
  for (const Project& project :
       due_projects(std::move(read.projects), read.failed_attempts, read.global, now)) {
    if (queued == kMaxScheduledChecksPerTick) break;
    if (read.checking.contains(project.id)) continue;
    // Every market of the project, today's pages reused.
    const jobs::task::Check check{
        .project_id = project.id, .markets = std::nullopt, .force = false};
    TRY(jobs::enqueue_job(engine, check, /*manual=*/false));
    ++queued;
  }
  return {};
}

}  // namespace engine::scheduler
