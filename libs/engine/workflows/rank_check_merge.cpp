/*
 * Writes each checked market's density and then every checked page's estimated volume and
 * difficulty. merge_check_results reads the project's US reference phrases once and builds one US
 * page fetcher, then walks the markets in the map's ascending key order. For each market it
 * updates the density first and hands it to store_metrics, which estimates and writes the metrics
 * of that market's pages on one connection.
 */
#include "engine/workflows/rank_check_merge.h"

#include "engine/base/db_call.h"
#include "engine/checks/market_density.h"
#include "engine/checks/rank_check_phrase.h"
#include "quor-core/metrics/signal.h"
#include "quor-core/try.h"

namespace engine::workflows {
namespace {

namespace repos = storage::repos;

// Each page is written by its own call; a failed write stops the loop, and the pages before it
// keep their new metrics.
std::expected<void, storage::StorageError> store_metrics(
    storage::Connection& conn, const std::vector<repos::SerpSnapshot>& pages, double density,
    quor_core::Store store, const quor_core::GenericWords& generic) {
  for (const repos::SerpSnapshot& page : pages) {
    const quor_core::SerpEstimate estimate = quor_core::estimate_keyword_metrics(
        {page.phrase, page.result_ids, page.top}, density, store, generic);
    TRY(repos::set_snapshot_metrics(conn, page.id, estimate.volume, estimate.difficulty));
  }
  return {};
}

}  // namespace

std::expected<void, ApiError> merge_check_results(const Engine& engine, const ThrottlePauser& job,
                                                  const repos::Project& project,
                                                  const PagesByMarket& pages, bool stopped) {
  // Read once and shared by the density inputs of every market.
  const std::vector<std::string> us_phrases =
      TRY(checks::list_us_reference_phrases(engine, project.id));
  const checks::UsPageFetcher fetch_us_page = checks::us_page_check(engine, job, project.store);
  for (const auto& [country, market_pages] : pages) {
    const checks::DensityInputs inputs{
        .store = project.store,
        .country = country,
        .market_pages = market_pages,
        .us_reference_phrases = us_phrases,
        .stored_pages_only = stopped,
    };
    // The density must come before the metrics, because each page's estimate is computed from it.
    const double density = TRY(checks::update_market_density(engine, inputs, fetch_us_page));
    TRY(with_db(engine.db(), [&](storage::Connection& conn) {
      return store_metrics(conn, market_pages, density, project.store,
                           engine.asset_bundle()->generic_words);
    }));
  }
  return {};
}

}  // namespace engine::workflows
