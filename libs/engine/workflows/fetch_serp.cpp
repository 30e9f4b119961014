/*
 * Fills in a SERP snapshot's details through the store clients and returns what should be kept. A
 * rate-limited attempt pauses the job and tries again. A completed one is saved and its projects
 * announced by store_completed. Any other failure logs a warning and hands back the page it was
 * given. Cancellation is checked before the first request, after each pause, and after any other
 * failure.
 */
#include "engine/workflows/fetch_serp.h"

#include <utility>

#include "engine/store_clients.h"
#include "engine/workflows/serp_store.h"
#include "quor-core/log.h"
#include "quor-core/try.h"

namespace engine::workflows {
namespace {

// Saves the completed snapshot first, then announces `project_ids`, so a save error returns before
// any announcement. The result pairs the stored snapshot with stats: a literal 0, then the detail
// counts fetched, cached and pending.
std::expected<FetchedSerp, ApiError> store_completed(const Engine& engine,
                                                     store_google::SerpResult completed,
                                                     std::span<const std::int64_t> project_ids) {
  auto stored = TRY(save_serp_snapshot(engine, std::move(completed.snapshot), true));
  emit_projects_changed(engine, project_ids);
  const store_google::DetailStats& details = completed.stats;
  return FetchedSerp{std::move(stored), {0, details.fetched, details.cached, details.pending}};
}

}  // namespace

std::expected<FetchedSerp, ApiError> fetch_serp(const Engine& engine, const ThrottlePauser& job,
                                                const storage::repos::SerpSnapshot& page,
                                                std::span<const std::int64_t> project_ids) {
  // A job already cancelled makes no store request at all.
  if (job.is_cancelled()) return std::unexpected(cancelled_error());
  // Only a rate limit loops back; every other outcome returns.
  for (;;) {
    auto completed = engine.store_clients().complete_serp(page, job.stop_token());
    if (completed) {
      // The throttle streak ends on success.
      job.reset_throttle_streak();
      return store_completed(engine, *std::move(completed), project_ids);
    }
    const ApiError& failure = completed.error();
    if (failure.is(ErrorCode::RateLimited)) {
      // A pause that fails returns its own error.
      TRY(job.pause_for_throttle(failure));
      if (job.is_cancelled()) return std::unexpected(cancelled_error());
      continue;
    }
    // A details request cut short by the stop reads as a store failure.
    if (job.is_cancelled()) return std::unexpected(cancelled_error());
    quor_core::log::warn("engine::workflows::check", "details incomplete; ranks kept",
                         {{"phrase", page.phrase}, {"error", failure.message}});
    // The page comes back unchanged with default stats, so the caller keeps its existing ranks
    // instead of failing.
    return FetchedSerp{page, {}};
  }
}

}  // namespace engine::workflows
