#include "engine/views/localize_estimate.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/args.h"
#include "engine/base/db_call.h"
#include "engine/core/store_clients.h"
#include "engine/views/pair_estimate.h"
#include "quor-core/try.h"

namespace engine::views {
namespace {

constexpr double kAiRequestSeconds = 20;

std::uint32_t clamped_seconds(double value) {
  if (!(value > 0)) return 0;
  return static_cast<std::uint32_t>(
      std::min(value, static_cast<double>(std::numeric_limits<std::uint32_t>::max())));
}

}  // namespace

std::expected<MarketChecks, ApiError> estimate_market_checks(
    const Engine& engine, quor_core::Store store,
    std::span<const storage::repos::MarketPhrase> measured,
    std::span<const std::string> unmeasured) {
  const bool play = store == quor_core::Store::Google;
  const double share =
      play ? engine.store_clients().google.detail_counts().read().hit_share() : 0.0;
  EstimateTally tally;
  double total = 0;
  std::size_t cached = 0;
  // Every stored page of the estimate from one read transaction.
  TRY(read_db(engine.db(), [&](storage::Connection& conn) -> std::expected<void, ApiError> {
    for (const storage::repos::MarketPhrase& pair : measured) {
      const PairEstimate estimate =
          play ? TRY(estimate_play_pair(engine, conn, tally, pair, false, share))
               : TRY(estimate_app_store_pair(engine, conn, pair, false));
      if (estimate.needs_check) {
        total += estimate.requests;
      } else {
        ++cached;
      }
    }
    return {};
  }));
  for (const std::string& code : unmeasured) {
    if (!play) {
      total += kAppStoreSearchRequests;
      continue;
    }
    const quor_core::MarketInfo* market = TRY(parse_market_arg(store, code));
    total += estimate_unsearched_play_search(tally, market->search_language, share);
  }
  return MarketChecks{.cached = clamped_seconds(static_cast<double>(cached)),
                      .requests = clamped_seconds(std::round(total))};
}

std::uint32_t localize_eta_seconds(api::LocalizeScope scope, std::uint32_t requests,
                                   std::chrono::duration<double> interval, std::uint32_t ai_calls,
                                   std::uint32_t parallel) {
  const double ai_time = ai_calls * kAiRequestSeconds / std::max<std::uint32_t>(parallel, 1);
  const double store_time = requests * interval.count();
  double wall = ai_time + store_time;
  if (scope == api::LocalizeScope::All)
    wall = std::isnan(store_time) ? ai_time : std::max(store_time, ai_time);
  return clamped_seconds(std::ceil(wall));
}

}  // namespace engine::views
