/*
 * Sends a job's task to its workflow. run_job_task loads the task's project when the task names
 * one, and std::visit then picks the run_workflow overload matching the task's type. Each overload
 * unpacks its task and calls one workflow function with the shared JobRun. The start, more and
 * localize optimizer runs pass through recorded_run, which stores their outcome on the optimizer
 * document and then returns that outcome unchanged.
 */
#include "engine/workflows/run_job_task.h"

#include "engine/core/db_reads.h"
#include "engine/core/dispatch_frame.h"
#include "engine/workflows/add_all_apps.h"
#include "engine/workflows/assistant/turn.h"
#include "engine/workflows/brainstorm_job.h"
#include "engine/workflows/console_listing.h"
#include "engine/workflows/creative/generate.h"
#include "engine/workflows/import_job.h"
#include "engine/workflows/localize_job.h"
#include "engine/workflows/optimizer/copy_run.h"
#include "engine/workflows/optimizer/doc_edit.h"
#include "engine/workflows/optimizer/localize_run.h"
#include "engine/workflows/optimizer/start_run.h"
#include "engine/workflows/popularity_fetch_job.h"
#include "engine/workflows/publish_job.h"
#include "engine/workflows/rank_check.h"
#include "engine/workflows/setup_project_job.h"
#include "engine/workflows/suggest_job.h"

namespace engine::workflows {

namespace {

namespace task = jobs::task;
namespace optimizer = workflows::optimizer;

// What every workflow gets: the job's context, the bundle in force and the
// project it works on (none for add_all and an import without one).
struct JobRun {
  const jobs::JobCtx& ctx;
  const AssetBundle& bundle;
  // Filled only when job_project_id gives an id, so the overloads that dereference it expect their
  // task kind to carry one.
  std::optional<storage::repos::Project> project;
};

std::expected<void, ApiError> run_workflow(const JobRun& run, const task::SetupProject& task) {
  // The console reader is owned here and lives until setup returns; setup only receives a raw
  // pointer to it.
  const auto console = console_listing_reader(run.ctx.engine());
  return setup_project_job(run.ctx, run.bundle, *run.project, task, console.get());
}

std::expected<void, ApiError> run_workflow(const JobRun& run, const task::Suggest& task) {
  return suggest_job(run.ctx, run.bundle, *run.project, task);
}

// The workflow needs no field from the brainstorm task.
std::expected<void, ApiError> run_workflow(const JobRun& run, const task::Brainstorm&) {
  return brainstorm_job(run.ctx, run.bundle, *run.project);
}

std::expected<void, ApiError> run_workflow(const JobRun& run, const task::Localize& task) {
  return localize_job(run.ctx, run.bundle, *run.project, task);
}

std::expected<void, ApiError> run_workflow(const JobRun& run, const task::Check& check) {
  return run_rank_check(run.ctx, *run.project, check.markets, check.force);
}

std::expected<void, ApiError> run_workflow(const JobRun& run, const task::Popularity& task) {
  return fetch_popularity_job(run.ctx, *run.project, task);
}

std::expected<void, ApiError> run_workflow(const JobRun& run, const task::Assistant& task) {
  return assistant::run_assistant_turn(run.ctx, run.bundle, *run.project, task);
}

std::expected<void, ApiError> run_workflow(const JobRun& run, const task::Creative& task) {
  return creative::generate_creative(run.ctx, run.bundle, *run.project, task);
}

// Uses neither the project nor the bundle, only the task's store.
std::expected<void, ApiError> run_workflow(const JobRun& run, const task::AddAll& task) {
  return add_all_job(run.ctx, task.store);
}

std::expected<void, ApiError> run_workflow(const JobRun& run, const task::Publish& task) {
  return publish_job(run.ctx, *run.project, task);
}

// The start, more-options and localisation runs leave their outcome on the
// optimizer document, whatever it was; the copy run does not.
std::expected<void, ApiError> recorded_run(const JobRun& run, optimizer::OptimizerRunKind kind,
                                           std::expected<void, ApiError> outcome) {
  // Recorded on success and on failure alike, before the outcome is returned, so the document
  // shows how the run ended even when it failed.
  optimizer::record_optimizer_outcome(run.ctx.engine(), run.project->id, kind, outcome);
  return outcome;
}

std::expected<void, ApiError> run_workflow(const JobRun& run, const task::OptimizerStart& task) {
  // The workflow runs first, as an argument, so recorded_run receives its finished result.
  return recorded_run(run, optimizer::OptimizerRunKind::Start,
                      optimizer::optimizer_start(run.ctx, run.bundle, *run.project, task));
}

std::expected<void, ApiError> run_workflow(const JobRun& run, const task::OptimizerMore& task) {
  return recorded_run(run, optimizer::OptimizerRunKind::More,
                      optimizer::optimizer_more(run.ctx, run.bundle, *run.project, task));
}

std::expected<void, ApiError> run_workflow(const JobRun& run, const task::OptimizerLocalize& task) {
  return recorded_run(run, optimizer::OptimizerRunKind::Localize,
                      optimizer::optimizer_localize(run.ctx, run.bundle, *run.project, task));
}

std::expected<void, ApiError> run_workflow(const JobRun& run, const task::OptimizerCopy& task) {
  return optimizer::optimizer_copy(run.ctx, run.bundle, *run.project, task);
}

// An import may have no project; run_import gets only the context and the task.
std::expected<void, ApiError> run_workflow(const JobRun& run, const task::Import& task) {
  return run_import(run.ctx, task);
}

}  // namespace

std::expected<void, ApiError> run_job_task(const jobs::JobCtx& ctx, const jobs::JobTask& task,
                                           const AssetBundle& bundle) {
  JobRun run{ctx, bundle, std::nullopt};
  // A project that fails to load ends the job here, before any workflow starts.
  if (const auto project_id = jobs::job_project_id(task)) {
    run.project = TRY(load_project(ctx.engine(), *project_id));
  }
  // The generic lambda resolves the overload per alternative, so every alternative of the task
  // variant needs a run_workflow overload for this to compile.
  return std::visit([&](const auto& t) { return run_workflow(run, t); }, task);
}

}  // namespace engine::workflows
