/*
 * Helpers for job queue tests. A Gate is a TaskRunner whose jobs record their id on entry, then
 * block on a condition variable until the test calls let_go for that id, or until the job is
 * stopped when heed_stop is set. JobsTest builds an engine whose pump polls hourly, seeds
 * projects, settings and job rows through the storage repos while holding the database lock, and
 * starts and stops a JobPump. It waits for engine events behind a watchdog bounded by kPatience.
 * The destructor stops the pump before the EngineTest base is destroyed.
 */
#include "libs/engine/tests/jobs_fixture.h"

#include <stop_token>
#include <thread>

#include "engine/jobs/enqueue.h"
#include "engine/jobs/job_ctx.h"
#include "storage/repos/keywords.h"
#include "storage/repos/project_markets.h"
#include "storage/repos/projects.h"
#include "storage/repos/settings.h"
#include "storage/repos/terms.h"

namespace engine::jobs::testing {

namespace repos = storage::repos;
using storage::testing::ok;

// The lambda captures this, so the Gate must outlive any pump running it; the fixture keeps gates
// in a deque, whose emplace_back leaves existing references valid.
TaskRunner Gate::runner() {
  return [this](const JobCtx& ctx, const JobTask&, const AssetBundle&) { return hold(ctx); };
}

std::expected<void, ApiError> Gate::hold(const JobCtx& ctx) {
  std::unique_lock lock(mutex_);
  // Entry is recorded and announced under the lock, which wakes wait_entered.
  entered_.push_back(ctx.job_id());
  changed_.notify_all();
  // let_go_ is a set, so an id let go before its job entered releases that job at once.
  const auto released = [&] { return let_go_.contains(ctx.job_id()); };
  if (heed_stop_) {
    // The stop_token overload also returns when a stop is requested, even if the job has not been
    // let go.
    changed_.wait(lock, ctx.stop_token(), released);
  } else {
    // Without heed_stop, a stopped job stays held until let_go names it.
    changed_.wait(lock, released);
  }
  // Cancellation is checked however the wait ended, so a job stopped and then let go still ends
  // cancelled.
  if (ctx.is_cancelled()) return std::unexpected(cancelled_error());
  return {};
}

// Waits up to kPatience. On timeout it records a non-fatal failure and returns the ids that did
// enter; for example, count 3 with 2 entered returns both, because std::min keeps the end iterator
// in range.
std::vector<std::int64_t> Gate::wait_entered(std::size_t count) {
  std::unique_lock lock(mutex_);
  if (!changed_.wait_for(lock, kPatience, [&] { return entered_.size() >= count; })) {
    ADD_FAILURE() << "only " << entered_.size() << " of " << count << " jobs entered";
  }
  return {entered_.begin(), entered_.begin() + std::min(count, entered_.size())};
}

void Gate::let_go(std::int64_t job_id) {
  std::lock_guard lock(mutex_);
  let_go_.insert(job_id);
  // Notifying under the lock wakes every held job, and each one rechecks its own id.
  changed_.notify_all();
}

EngineConfig JobsTest::hourly_poll() {
  EngineConfig config;
  // With an hourly poll, a job in a test starts only because something woke the pump.
  config.job_pump_poll = std::chrono::hours(1);
  return config;
}

// The base engine and config_ get the same config, so restart reopens the engine with it.
JobsTest::JobsTest() : EngineTest(nullptr, hourly_poll()), config_(hourly_poll()) {}

JobsTest::~JobsTest() {
  // The destructor body runs before the base destructor, so the pump stops while the engine still
  // exists.
  stop_pump();
}

void JobsTest::restart() {
  // The pump is stopped before open_engine, so no pump runs jobs while the engine is reopened.
  stop_pump();
  open_engine(config_);
}

std::int64_t JobsTest::add_project(const std::vector<std::string>& markets,
                                   const std::vector<std::pair<std::string, std::string>>& terms) {
  // value() throws if the database lock cannot be taken, which fails the test.
  auto lock = engine_->db().lock().value();
  const auto now = clock_->now();
  const auto project = ok(repos::insert_project(
      *lock,
      repos::NewProject(quor_core::Store::Apple, repos::ProjectKind::Mine, "App", "us")
          .with_store_app_id(std::to_string(++projects_)),
      now));
  ok(repos::replace_project_markets(*lock, project.id, markets));
  // Each pair is (country, phrase): one manual listing keyword per phrase, plus a manual term for
  // it in that country.
  for (const auto& [country, phrase] : terms) {
    const auto keyword =
        ok(repos::insert_keyword(*lock, project.id, phrase, repos::KeywordSource::Manual,
                                 quor_core::KeywordSection::Listing, now));
    ok(repos::upsert_term(*lock, keyword.id, country, phrase, repos::TermSource::Manual, now));
  }
  return project.id;
}

void JobsTest::set_parallel_apps(std::uint32_t parallel_apps) {
  auto lock = engine_->db().lock().value();
  // Writes an app settings object that holds only parallelApps.
  ok(repos::write_setting(*lock, repos::kAppSettingsKey,
                          nlohmann::json{{"parallelApps", parallel_apps}}, clock_->now()));
}

repos::JobRow JobsTest::enqueue(JobTask task, bool manual) {
  auto row = enqueue_job(*engine_, std::move(task), manual);
  // On failure the test fails without stopping, and a default JobRow is returned so the caller can
  // go on.
  EXPECT_TRUE(row.has_value()) << row.error().message;
  return row ? *row : repos::JobRow{};
}

repos::JobRow JobsTest::insert_raw_job(const std::optional<nlohmann::json>& payload) {
  auto lock = engine_->db().lock().value();
  return ok(repos::insert_job(
      *lock,
      repos::NewJob{.kind = "check", .manual = true, .payload = payload ? &*payload : nullptr},
      clock_->now()));
}

repos::JobRow JobsTest::job(std::int64_t id) {
  auto lock = engine_->db().lock().value();
  return ok(repos::get_job(*lock, id));
}

void JobsTest::start_pump(TaskRunner runner) {
  auto pump = JobPump::start(engine_, std::move(runner));
  // On failure, ASSERT returns from this function early and pump_ keeps its old value.
  ASSERT_TRUE(pump.has_value()) << pump.error().message;
  pump_ = *std::move(pump);
}

void JobsTest::stop_pump() {
  // Works with no pump running; restart and the destructor both call it.
  if (pump_) pump_->stop();
  pump_.reset();
}

EngineEvent JobsTest::await_event(const std::function<bool(const EngineEvent&)>& wanted) {
  std::stop_source give_up;
  // The watchdog waits on a predicate that never holds, so only kPatience or the jthread's own
  // stop ends the wait. The jthread requests that stop and joins when this function returns, and
  // only the timeout path requests give_up.
  std::jthread watchdog([&](std::stop_token cancelled) {
    std::mutex mutex;
    std::condition_variable_any never;
    std::unique_lock lock(mutex);
    never.wait_for(lock, cancelled, kPatience, [] { return false; });
    if (!cancelled.stop_requested()) give_up.request_stop();
  });
  // recv returns an empty result once give_up is stopped, which ends the loop.
  for (auto event = events_->recv(give_up.get_token()); event;
       event = events_->recv(give_up.get_token())) {
    if (wanted(*event)) return *std::move(event);
  }
  ADD_FAILURE() << "the awaited event did not come";
  // After recording the failure it returns an empty StateChanged, so callers still get an event.
  return StateChanged{};
}

nlohmann::json JobsTest::await_job_event(std::int64_t job_id, std::string_view status) {
  const EngineEvent event = await_event([&](const EngineEvent& e) {
    const auto* progress = std::get_if<JobProgress>(&e);
    // The payload carries the job id as a string, so the number is converted before comparing.
    return progress && (*progress->job)["id"] == std::to_string(job_id) &&
           (*progress->job)["status"] == status;
  });
  const auto* progress = std::get_if<JobProgress>(&event);
  // Returns null JSON when the awaited event did not come.
  return progress ? *progress->job : nlohmann::json();
}

std::vector<nlohmann::json> JobsTest::job_events() {
  std::vector<nlohmann::json> jobs;
  // drain_events consumes what has arrived, so a later call sees only newer events; events that
  // are not job progress are dropped.
  for (const EngineEvent& event : drain_events()) {
    if (const auto* progress = std::get_if<JobProgress>(&event)) jobs.push_back(*progress->job);
  }
  return jobs;
}

}  // namespace engine::jobs::testing
