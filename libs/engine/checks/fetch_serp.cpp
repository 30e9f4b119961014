/*
 * Completes the missing card details of a stored search page through the store clients, waiting
 * out throttled attempts on the job's pauses. On success the page is saved again with the
 * completed top cards and its projects are told of the change. Any other failure of the details
 * step is logged, and the page comes back unchanged with zero statistics.
 */
#include "engine/checks/fetch_serp.h"

#include <utility>

#include "engine/checks/serp_storage.h"
#include "engine/checks/wait_out_throttles.h"
#include "engine/core/store_clients.h"
#include "quor-core/log.h"
#include "quor-core/try.h"

namespace engine::checks {
namespace {

// `page` stored again with the completed cards.
std::expected<FetchedSerp, ApiError> store_completed(const Engine& engine,
                                                     const storage::repos::SerpSnapshot& page,
                                                     quor_core::SerpPage completed,
                                                     std::span<const std::int64_t> project_ids) {
  storage::repos::SerpSnapshot row = page;
  row.top = std::move(completed.top);
  // The row as saved_serp_snapshot returns it, not the input row, is what FetchedSerp carries.
  auto stored = TRY(save_serp_snapshot(engine, std::move(row), true));
  emit_projects_changed(engine, project_ids);
  // Zero searches, because completing details requests no search page.
  return FetchedSerp{std::move(stored), check_stats(completed.details, 0)};
}

}  // namespace

CheckStats check_stats(const quor_core::DetailStats& details, std::uint32_t searches) {
  return {searches, details.fetched, details.cached, details.pending};
}

std::expected<FetchedSerp, ApiError> fetch_serp(const Engine& engine, const ThrottlePauser& job,
                                                const storage::repos::SerpSnapshot& page,
                                                std::span<const std::int64_t> project_ids) {
  // TRY passes on only what wait_out_throttles itself fails with. The inner expected can still
  // hold a non-throttling store failure, which is checked next.
  auto completed = TRY(wait_out_throttles(job, [&] {
    return engine.store_clients().complete_serp(serp_page(page), job.stop_token());
  }));
  if (completed) return store_completed(engine, page, *std::move(completed), project_ids);
  quor_core::log::warn("engine::workflows::check", "details incomplete; ranks kept",
                       {{"phrase", page.phrase}, {"error", completed.error().message}});
  return FetchedSerp{page, {}};
}

}  // namespace engine::checks
