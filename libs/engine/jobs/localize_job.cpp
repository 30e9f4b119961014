/*
 * Runs a localize task as one unit of progress around adding the task's keywords for its markets.
 */
#include "engine/jobs/localize_job.h"

#include "engine/jobs/run_job_task.h"
#include "engine/workflows/add_phrases.h"

namespace engine::jobs {

std::expected<void, ApiError> localize_job(const JobCtx& ctx,
                                           const storage::repos::Project& project,
                                           const task::Localize& task) {
  TRY(ctx.report_progress(0, 1, "Localizing"));
  TRY(workflows::add_phrases(ctx.engine(), project, task.keyword_ids, task.markets));
  TRY(ctx.report_progress(1, 1, std::nullopt));
  // Queued only after the phrases are written; any earlier failure returns first and queues no
  // check.
  if (task.check_after) TRY(queue_follow_up_check(ctx.engine(), project.id, task.markets));
  return {};
}

}  // namespace engine::jobs
