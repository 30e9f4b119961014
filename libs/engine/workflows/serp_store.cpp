/*
 * Saves a search page as a stored snapshot after filling in its volume and difficulty. Google Play
 * pages are estimated at once with a density of 1.0 when estimation is asked for; any other page
 * gets the default-constructed estimate.
 */
#include "engine/workflows/serp_store.h"

#include <utility>

#include "engine/db_call.h"
#include "quor-core/metrics/signal.h"

namespace engine::workflows {
namespace {

// App Store pages get their metrics later, once the market's density is
// known.
quor_core::SerpEstimate page_estimate(const storage::repos::SerpSnapshot& page, bool estimate) {
  if (!estimate || page.store != quor_core::Store::Google) return {};
  return quor_core::estimate_keyword_metrics({page.phrase, page.result_ids, page.top}, 1.0,
                                             quor_core::Store::Google);
}

}  // namespace

std::expected<storage::repos::SerpSnapshot, ApiError> save_serp_snapshot(
    const Engine& engine, storage::repos::SerpSnapshot page, bool estimate) {
  // Without an estimate, the default values replace any volume and difficulty the page already
  // carried.
  const quor_core::SerpEstimate metrics = page_estimate(page, estimate);
  page.volume = metrics.volume;
  page.difficulty = metrics.difficulty;
  return with_db(engine.db(), [&](storage::Connection& conn) {
    return storage::repos::upsert_snapshot(conn, page);
  });
}

}  // namespace engine::workflows
