/*
 * Runs a suggest task: it builds an AI runner, asks for new ideas, localises the keywords just
 * added and queues a check when any were added. Building the runner fails the job when it cannot
 * be had, before any progress is reported. When localisation or its progress report fails, the
 * added keywords are deleted again so the project keeps no ideas without their markets.
 */
#include "engine/workflows/suggest_job.h"

#include "engine/ai/ai_runner.h"
#include "engine/base/db_call.h"
#include "engine/jobs/enqueue.h"
#include "engine/workflows/add_phrases.h"
#include "engine/workflows/suggest_keywords.h"
#include "quor-core/log.h"
#include "storage/repos/keywords.h"
#include "storage/transaction.h"

namespace engine::workflows {
namespace {

constexpr std::uint32_t kSuggestSteps = 2;
// Used when the task gives no count.
constexpr std::uint32_t kDefaultSuggestedIdeas = 15;

// Takes back the keywords a failed suggestion added: a suggestion that did
// not finish adds nothing, rather than phrases without markets to mend one
// by one. The job fails with `failure` whatever the clean-up gives.
ApiError discard_keywords(const Engine& engine, const std::vector<std::int64_t>& added,
                          ApiError failure) {
  const auto removed = with_db(
      engine.db(), [&](storage::Connection& conn) -> std::expected<void, storage::StorageError> {
        auto transaction = TRY(storage::Transaction::begin(conn));
        // A failed delete returns before commit, so the transaction is not committed.
        for (const std::int64_t id : added) TRY(storage::repos::delete_keyword(conn, id));
        return transaction.commit();
      });
  // A failed clean-up is only logged; the caller still gets the original failure.
  if (!removed) {
    quor_core::log::warn("engine::workflows", "suggested keywords not taken back",
                         {{"error", removed.error().message}});
  }
  return failure;
}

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
  // The progress report and localisation share one result, so a failure in either takes the
  // discard path below.
  auto localized = ctx.report_progress(1, kSuggestSteps, "Localizing");
  if (localized) {
    // `added` is passed on, so localisation is given the ids this job inserted.
    localized = add_phrases(engine, &runner, ctx.stop_token(), project, added, std::nullopt);
  }
  if (!localized) return std::unexpected(discard_keywords(engine, added, localized.error()));
  TRY(ctx.report_progress(kSuggestSteps, kSuggestSteps, std::nullopt));
  // An answer that added nothing, for instance every phrase already tracked, queues no check.
  if (!added.empty()) TRY(jobs::queue_follow_up_check(engine, project.id));
  return {};
}

}  // namespace engine::workflows
