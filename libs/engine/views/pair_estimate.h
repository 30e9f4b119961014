#pragma once

// What one (market, phrase) pair of a rank check is expected to cost, read
// from the stored search pages of today, the Play details cache and what the
// estimate already counted for earlier pairs. Reads only: no request, no
// write.
#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>

#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "storage/connection.h"
#include "storage/repos/snapshots.h"
#include "storage/repos/terms.h"

namespace engine::views {

struct PairEstimate {
  bool needs_check = false;
  double requests = 0;  // expected store requests; counts only when needs_check
};

// Shared by the pairs of one estimate, so that one app (or one app in one
// language) is expected to be fetched once.
struct EstimateTally {
  std::unordered_set<std::string> counted_apps;
  std::unordered_set<std::string> counted_app_languages;  // app id, '\n', language
  std::unordered_set<std::string> seen_languages;         // of never-searched Play phrases
  double assumed_details = 0;  // details lookups the run would make, cached or not
  double needed_details = 0;   // of those, the ones expected to go to the store
};

// An App Store search costs this many requests.
inline constexpr double kAppStoreSearchRequests = 2;

// The requests of a Play phrase never searched before in `language`: its
// page and the details of its cards the caches are not expected to serve,
// counted into `tally`.
double estimate_unsearched_play_search(EstimateTally& tally, const std::string& language,
                                       double cache_share);

// A Google Play pair, its pages read through `conn` (the estimate's one read
// transaction). `cache_share` is the share of details the Play caches
// served so far (0..1). An unknown Play market is invalid_input.
std::expected<PairEstimate, ApiError> estimate_play_pair(const Engine& engine,
                                                         storage::Connection& conn,
                                                         EstimateTally& tally,
                                                         const storage::repos::MarketPhrase& pair,
                                                         bool force, double cache_share);

// An App Store pair: two requests unless today's page (read through `conn`)
// answers it.
std::expected<PairEstimate, ApiError> estimate_app_store_pair(
    const Engine& engine, storage::Connection& conn, const storage::repos::MarketPhrase& pair,
    bool force);

// The share of details the Play caches served so far (0..1) for a Play
// estimate; 0 for the App Store, which has no details cache.
double detail_cache_share(const Engine& engine, quor_core::Store store);

// The pairs of one estimate on `store`, each read through `conn`: the store
// requests of those that need a check, and how many today's pages answer.
struct PairsEstimate {
  double requests = 0;
  std::size_t cached = 0;
};
std::expected<PairsEstimate, ApiError> estimate_pairs(
    const Engine& engine, storage::Connection& conn, EstimateTally& tally, quor_core::Store store,
    std::span<const storage::repos::MarketPhrase> pairs, bool force, double cache_share);

// The details requests that completing `page`'s cards is expected to send,
// counted into `tally`.
double estimate_play_detail_requests(EstimateTally& tally, const Engine& engine,
                                     const storage::repos::SerpSnapshot& page,
                                     std::string_view language);

}  // namespace engine::views
