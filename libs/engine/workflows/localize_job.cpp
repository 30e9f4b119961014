/*
 * Runs a queued Localize task. It reports one progress step and has add_phrases give the task's
 * keywords their phrases, using the configured AI runner when one exists. Only after that succeeds
 * does it queue a follow-up check over the same markets.
 */
#include "engine/workflows/localize_job.h"

#include "engine/ai/ai_runner.h"
#include "engine/jobs/enqueue.h"
#include "engine/workflows/add_phrases.h"

namespace engine::workflows {

std::expected<void, ApiError> localize_job(const jobs::JobCtx& ctx, const AssetBundle& bundle,
                                           const storage::repos::Project& project,
                                           const jobs::task::Localize& task) {
  const std::optional<ai::AiRunner> runner = configured_ai_runner(ctx.engine(), bundle);
  TRY(ctx.report_progress(0, 1, "Localizing"));
  TRY(add_phrases(ctx.engine(), runner ? &*runner : nullptr, ctx.stop_token(), project,
                  task.keyword_ids, task.markets));
  TRY(ctx.report_progress(1, 1, std::nullopt));
  // The check is queued only when every step above succeeded, since each TRY returns early on
  // failure.
  if (task.check_after) TRY(jobs::queue_follow_up_check(ctx.engine(), project.id, task.markets));
  return {};
}

}  // namespace engine::workflows
