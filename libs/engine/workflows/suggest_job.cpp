#include "engine/workflows/suggest_job.h"

#include "engine/ai/ai_runner.h"
#include "engine/jobs/enqueue.h"
#include "engine/workflows/add_phrases.h"
#include "engine/workflows/suggest_keywords.h"

namespace engine::workflows {
namespace {

constexpr std::uint32_t kSuggestSteps = 2;
constexpr std::uint32_t kDefaultSuggestedIdeas = 15;

}  // namespace

std::expected<void, ApiError> suggest_job(const jobs::JobCtx& ctx, const AssetBundle& bundle,
                                          const storage::repos::Project& project,
                                          const jobs::task::Suggest& task) {
  const Engine& engine = ctx.engine();
  const ai::AiRunner runner = TRY(build_ai_runner(engine, bundle, std::nullopt));
  TRY(ctx.report_progress(0, kSuggestSteps, "Asking AI for ideas"));
  const std::vector<std::int64_t> added = TRY(
      suggest_keywords(engine, runner, ctx.stop_token(), project,
                       {.count = task.count.value_or(kDefaultSuggestedIdeas), .hint = task.hint}));
  TRY(ctx.report_progress(1, kSuggestSteps, "Localizing"));
  TRY(add_phrases(engine, &runner, ctx.stop_token(), project, added, std::nullopt));
  TRY(ctx.report_progress(kSuggestSteps, kSuggestSteps, std::nullopt));
  if (!added.empty()) TRY(jobs::queue_follow_up_check(engine, project.id));
  return {};
}

}  // namespace engine::workflows
