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
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr std::int64_t kJitterWindowSeconds = 4 * 3600;

std::uint64_t split_mix64(std::uint64_t x) {
  std::uint64_t z = x + 0x9E3779B97F4A7C15u;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

// The longest wait after failed scheduled checks, whatever the schedule.
constexpr seconds kMaxRetryDelay = std::chrono::hours(6);

struct SchedulesRead {
  CheckSchedule global = CheckSchedule::Off;
  std::vector<Project> projects;
  std::unordered_set<std::int64_t> checking;  // projects with a check queued or running
  // The scheduled checks of each project that failed or were stopped since
  // its last check.
  std::unordered_map<std::int64_t, repos::MissedRuns> missed;
};

std::expected<SchedulesRead, storage::StorageError> read_schedules(storage::Connection& conn) {
  SchedulesRead read;
  read.global = TRY(repos::read_check_schedule(conn));
  read.projects = TRY(repos::list_projects(conn));
  const std::string_view check = jobs::to_text(jobs::JobKind::Check);
  for (const repos::JobRow& row : TRY(repos::list_active_jobs(conn))) {
    if (row.kind == check && row.project_id) read.checking.insert(*row.project_id);
  }
  for (const repos::MissedRuns& missed : TRY(repos::list_missed_automatic_runs(conn, check))) {
    read.missed.emplace(missed.project_id, missed);
  }
  return read;
}

// The wait after `failed` scheduled checks in a row (at least one) before
// the next: one tick, then twice as long for each further failure, never
// longer than the interval or six hours. A store that was away for a
// moment costs a project one tick; one that stays away (offline, or
// throttling us) is not asked at every tick, and still within hours once it
// is back.
milliseconds retry_delay(std::uint32_t failed, seconds interval, milliseconds tick) {
  const milliseconds cap = std::min<milliseconds>(interval, kMaxRetryDelay);
  milliseconds delay = std::min(tick, cap);
  for (std::uint32_t more = failed - 1; more > 0 && delay < cap; --more) {
    delay = std::min(delay * 2, cap);
  }
  return delay;
}

// When a project on `interval` is due; none when it is due at once (never
// checked nor tried).
std::optional<quor_core::TimePoint> due_at(const Project& project, const repos::MissedRuns* missed,
                                           seconds interval, milliseconds tick) {
  // A scheduled check the user stopped waits for the next interval,
  // counted from the stop.
  if (missed && missed->failed_in_a_row == 0) {
    const quor_core::TimePoint stopped = missed->last_finished_at;
    return stopped + interval + check_jitter(stopped, project.id);
  }
  std::optional<quor_core::TimePoint> due;
  if (const auto last = project.last_checked_at) {
    due = *last + interval + check_jitter(*last, project.id);
  }
  if (missed) {
    // A retry never comes before the schedule would (after a change of
    // schedule, say).
    const quor_core::TimePoint retry =
        missed->last_finished_at + retry_delay(missed->failed_in_a_row, interval, tick);
    due = due ? std::max(*due, retry) : retry;
  }
  return due;
}

bool is_due(const Project& project, const repos::MissedRuns* missed, CheckSchedule global,
            milliseconds tick, quor_core::TimePoint now) {
  const CheckSchedule schedule =
      project.auto_check == CheckSchedule::Inherit ? global : project.auto_check;
  const std::optional<seconds> interval = check_interval(schedule);
  if (!interval) return false;
  const std::optional<quor_core::TimePoint> due = due_at(project, missed, *interval, tick);
  return !due || *due <= now;
}

// The due projects in the order they are queued in.
std::vector<Project> due_projects(
    std::vector<Project> projects,
    const std::unordered_map<std::int64_t, repos::MissedRuns>& missed_runs, CheckSchedule global,
    milliseconds tick, quor_core::TimePoint now) {
  std::erase_if(projects, [&](const Project& project) {
    const auto missed = missed_runs.find(project.id);
    return !is_due(project, missed == missed_runs.end() ? nullptr : &missed->second, global, tick,
                   now);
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
  for (const Project& project : due_projects(std::move(read.projects), read.missed, read.global,
                                             engine.config().scheduler_tick, now)) {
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
