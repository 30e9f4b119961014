/*
 * Computes and stores a non-Google store market's density against the US results of the same day.
 * update_market_density pools the US pages already stored for the market's phrases and for the
 * project's US reference phrases. If those leave the density unknown, it fetches missing US pages
 * within a budget. It then upserts a density row and returns the density, or 1.0 when the density
 * is unknown or does not apply.
 */
#include "engine/checks/market_density.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>
#include <unordered_set>
#include <utility>

#include "engine/base/db_call.h"
#include "engine/core/db_reads.h"
#include "quor-core/log.h"
#include "quor-core/metrics/density.h"
#include "quor-core/text/lower_case.h"
#include "quor-core/time.h"
#include "quor-core/try.h"
#include "storage/repos/market_density.h"

namespace engine::checks {
namespace {

namespace repos = storage::repos;
using quor_core::AppSummary;

constexpr std::string_view kUnitedStates = "us";
// Returned when no density is computed (Google, no pages, or the US itself) or when it comes out
// unknown.
constexpr double kDefaultDensity = 1.0;

void append_cards(std::vector<AppSummary>& apps, const std::vector<AppSummary>& cards) {
  apps.insert(apps.end(), cards.begin(), cards.end());
}

void append_page_cards(std::vector<AppSummary>& apps, const UsPages& pages) {
  for (const auto& [phrase, page] : pages) append_cards(apps, page.top);
}

// How many distinct market apps the US results list too.
std::uint32_t count_shared_apps(const std::vector<AppSummary>& market,
                                const std::vector<AppSummary>& united_states) {
  std::unordered_set<std::string_view> us_ids;
  for (const AppSummary& app : united_states) us_ids.insert(app.id);
  // A set, so an app listed on several market pages counts once: one id on three market pages and
  // once in the US results gives 1.
  std::unordered_set<std::string_view> shared;
  for (const AppSummary& app : market) {
    if (us_ids.contains(app.id)) shared.insert(app.id);
  }
  return static_cast<std::uint32_t>(
      std::min<std::size_t>(shared.size(), std::numeric_limits<std::uint32_t>::max()));
}

// Fetches the US pages of market phrases that have none stored today, one
// at a time, until the density is found, the budget is spent or the store
// throttles. Only a cancellation fails.
std::expected<void, ApiError> fetch_missing_us_pages(const DensityInputs& inputs,
                                                     const UsPages& stored,
                                                     const std::vector<AppSummary>& market_apps,
                                                     std::vector<AppSummary>& us_apps,
                                                     const UsPageFetcher& fetch_us_page) {
  int budget = kUsPageFetchBudget;
  for (const repos::SerpSnapshot& page : inputs.market_pages) {
    // Lower-cased because the stored map is keyed that way, so a phrase that differs only in case
    // from a stored page is not fetched again.
    if (stored.contains(quor_core::to_lower_case(page.phrase))) continue;
    // Checked after the stored-page skip, so phrases that already have pages cost no budget.
    if (budget == 0) break;
    --budget;
    auto fetched = fetch_us_page(page.phrase);
    if (fetched) {
      append_cards(us_apps, fetched->top);
    } else if (fetched.error().is(ErrorCode::RateLimited)) {
      break;
    } else if (fetched.error().is(ErrorCode::Cancelled)) {
      return std::unexpected(std::move(fetched).error());
    } else {
      // Any other failure only loses this phrase's page, and the loop moves on.
      quor_core::log::info("engine::workflows::density", "US reference SERP failed",
                           {{"phrase", page.phrase}, {"error", fetched.error().message}});
    }
    // Stops as soon as the gathered US cards settle the density, leaving the rest of the budget
    // unused.
    if (quor_core::market_density(market_apps, us_apps)) break;
  }
  return {};
}

std::vector<std::string> page_phrases(std::span<const repos::SerpSnapshot> pages) {
  std::vector<std::string> phrases;
  for (const repos::SerpSnapshot& page : pages) phrases.push_back(page.phrase);
  return phrases;
}

}  // namespace

std::expected<std::vector<std::string>, ApiError> list_us_reference_phrases(
    const Engine& engine, std::int64_t project_id) {
  std::vector<std::string> phrases;
  for (repos::MarketPhrase& term : TRY(list_project_market_phrases(engine, project_id))) {
    if (term.country == kUnitedStates) phrases.push_back(std::move(term.phrase));
  }
  return phrases;
}

std::expected<UsPages, ApiError> load_us_snapshots(const storage::SharedConnection& db,
                                                   quor_core::Store store,
                                                   std::span<const std::string> phrases,
                                                   storage::Day day) {
  return with_db(
      db, [&](storage::Connection& conn) -> std::expected<UsPages, storage::StorageError> {
        UsPages pages;
        for (const std::string& phrase : phrases) {
          // A storage failure aborts the whole load, while a phrase without a page today is simply
          // absent.
          auto page = TRY(repos::get_snapshot_for_day(conn, store, kUnitedStates, phrase, day));
          // Keyed by lower-cased phrase, so of two phrases that differ only in case, the last
          // one's page is kept.
          if (page) pages.insert_or_assign(quor_core::to_lower_case(phrase), *std::move(page));
        }
        return pages;
      });
}

std::vector<AppSummary> collect_page_apps(std::span<const repos::SerpSnapshot> pages) {
  std::vector<AppSummary> apps;
  for (const repos::SerpSnapshot& page : pages) append_cards(apps, page.top);
  return apps;
}

std::expected<double, ApiError> update_market_density(const Engine& engine,
                                                      const DensityInputs& inputs,
                                                      const UsPageFetcher& fetch_us_page) {
  // Google, no market pages, or the US itself leave nothing to compare, so the result is 1.0 with
  // nothing read or written.
  if (inputs.store == quor_core::Store::Google || inputs.market_pages.empty() ||
      inputs.country == kUnitedStates) {
    return kDefaultDensity;
  }
  // One UTC day from the engine clock is used for every lookup and for the stored row.
  const storage::Day day = quor_core::utc_day(engine.clock().now());
  const std::vector<std::string> phrases = page_phrases(inputs.market_pages);
  const UsPages market_map = TRY(load_us_snapshots(engine.db(), inputs.store, phrases, day));
  const UsPages reference_map =
      TRY(load_us_snapshots(engine.db(), inputs.store, inputs.us_reference_phrases, day));

  std::vector<AppSummary> us_apps;
  // The stored US pages of both phrase sets pool their cards into one US sample.
  append_page_cards(us_apps, reference_map);
  append_page_cards(us_apps, market_map);
  const std::vector<AppSummary> market_apps = collect_page_apps(inputs.market_pages);
  // Fetching happens only when stored pages leave the density unknown, and not when the caller
  // asked for stored pages only.
  if (!quor_core::market_density(market_apps, us_apps) && !inputs.stored_pages_only) {
    TRY(fetch_missing_us_pages(inputs, market_map, market_apps, us_apps, fetch_us_page));
  }
  // Computed again after any fetching, and it may still be empty, for example when the budget ran
  // out.
  const std::optional<double> density = quor_core::market_density(market_apps, us_apps);

  const repos::MarketDensity row{
      .store = inputs.store,
      .country = inputs.country,
      .day = day,
      .density = density,
      .shared_apps = count_shared_apps(market_apps, us_apps),
      .computed_at = engine.clock().now(),
  };
  // The row is written even when the density is unknown, recording shared_apps and the time. A
  // write failure fails the call.
  TRY(with_db(engine.db(),
              [&](storage::Connection& conn) { return repos::upsert_market_density(conn, row); }));
  return density.value_or(kDefaultDensity);
}

}  // namespace engine::checks
