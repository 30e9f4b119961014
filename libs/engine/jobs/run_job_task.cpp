#include "engine/jobs/run_job_task.h"

#include "engine/db_reads.h"
#include "engine/dispatch_frame.h"
#include "engine/jobs/enqueue.h"
#include "engine/jobs/localize_job.h"
#include "engine/workflows/console_listing.h"
#include "engine/workflows/rank_check.h"
#include "engine/workflows/setup_project_job.h"

namespace engine::jobs {

namespace {

// What every workflow gets: the job's context, the bundle in force and the
// project it works on (none for add_all and an import without one).
struct JobRun {
  const JobCtx& ctx;
  const AssetBundle& bundle;
  std::optional<storage::repos::Project> project;
};

// The workflow of a task kind this build does not have yet. A workflow
// arrives as an overload of run_workflow for its task type, declared
// before run_job_task below, and replaces this one for its kind.
template <typename Task>
std::expected<void, ApiError> run_workflow(const JobRun&, const Task&) {
  return std::unexpected(unsupported_action(Task::kTag));
}

std::expected<void, ApiError> run_workflow(const JobRun& run, const task::SetupProject& task) {
  const auto console = workflows::console_listing_reader(run.ctx.engine());
  return workflows::setup_project_job(run.ctx, *run.project, task, console.get());
}

std::expected<void, ApiError> run_workflow(const JobRun& run, const task::Localize& task) {
  return localize_job(run.ctx, *run.project, task);
}

std::expected<void, ApiError> run_workflow(const JobRun& run, const task::Check& check) {
  return workflows::run_rank_check(run.ctx, *run.project, check.markets, check.force);
}

}  // namespace

std::expected<void, ApiError> run_job_task(const JobCtx& ctx, const JobTask& task,
                                           const AssetBundle& bundle) {
  JobRun run{ctx, bundle, std::nullopt};
  if (const auto project_id = job_project_id(task)) {
    run.project = TRY(load_project(ctx.engine(), *project_id));
  }
  return std::visit([&](const auto& t) { return run_workflow(run, t); }, task);
}

std::expected<void, ApiError> queue_follow_up_check(
    const Engine& engine, std::int64_t project_id,
    std::optional<std::vector<std::string>> markets) {
  TRY(enqueue_job(engine, task::Check{project_id, std::move(markets), false}, /*manual=*/true));
  return {};
}

}  // namespace engine::jobs
