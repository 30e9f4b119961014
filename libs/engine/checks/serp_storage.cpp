/*
 * Converts between store client pages and stored rows, and saves rows. serp_row dates a fetched
 * page by the UTC day of its checked_at, and serp_page goes back with empty detail statistics.
 * save_serp_snapshot fills volume and difficulty from page_estimate before upserting.
 */
#include "engine/checks/serp_storage.h"

#include <chrono>
#include <utility>

#include "engine/base/db_call.h"
#include "quor-core/metrics/signal.h"
#include "quor-core/time.h"

namespace engine::checks {
namespace {

// App Store pages get their metrics later, once the market's density is
// known.
quor_core::SerpEstimate page_estimate(const storage::repos::SerpSnapshot& page, bool estimate,
                                      const quor_core::GenericWords& generic) {
  // An empty estimate leaves volume and difficulty empty, overwriting any values the page carried
  // in.
  if (!estimate || page.store != quor_core::Store::Google) return {};
  // Only the phrase, result ids and top cards feed the estimate, at density 1.0, with the bundle's
  // generic words.
  return quor_core::estimate_keyword_metrics({page.phrase, page.result_ids, page.top}, 1.0,
                                             quor_core::Store::Google, generic);
}

}  // namespace

storage::repos::SerpSnapshot serp_row(quor_core::SerpPage page) {
  storage::repos::SerpSnapshot row;
  row.store = page.store;
  row.country = std::move(page.country);
  row.phrase = std::move(page.phrase);
  // The day comes from checked_at, not the engine clock, so a page read just before UTC midnight
  // is stored under the earlier day.
  row.day = quor_core::utc_day(page.checked_at);
  row.result_ids = std::move(page.result_ids);
  row.top = std::move(page.top);
  row.checked_at = page.checked_at;
  return row;
}

quor_core::SerpPage serp_page(const storage::repos::SerpSnapshot& row) {
  return quor_core::SerpPage{row.store, row.country,    row.phrase, row.result_ids,
                             row.top,   row.checked_at, {}};
}

std::expected<storage::repos::SerpSnapshot, ApiError> save_serp_snapshot(
    const Engine& engine, storage::repos::SerpSnapshot page, bool estimate) {
  const quor_core::SerpEstimate metrics =
      page_estimate(page, estimate, engine.asset_bundle()->generic_words);
  page.volume = metrics.volume;
  page.difficulty = metrics.difficulty;
  return with_db(engine.db(), [&](storage::Connection& conn) {
    return storage::repos::upsert_snapshot(conn, page);
  });
}

}  // namespace engine::checks
