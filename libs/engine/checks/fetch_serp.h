#pragma once

// Completing a stored search page of today: the Google Play cards that
// still lack their details get them, the page is stored again and its
// projects hear of the change. A throttling store is waited out through the
// job; any other store failure keeps the stored page as it is.
#include <cstdint>
#include <expected>
#include <span>

#include "engine/base/api_error.h"
#include "engine/base/throttle_pauser.h"
#include "engine/core/engine.h"
#include "quor-core/serp_page.h"
#include "storage/repos/snapshots.h"

namespace engine::checks {

// Requests and cache use of one page check.
struct CheckStats {
  std::uint32_t searches = 0;         // search pages requested
  std::uint32_t detail_fetches = 0;   // details requests made
  std::uint32_t cache_hits = 0;       // cards whose details the caches held
  std::uint32_t details_pending = 0;  // cards still lacking their details

  // Adds the other check's requests and cache hits. The pending count says
  // how a page stands, not what was done, so it is not summed.
  void add_requests(const CheckStats& other) {
    searches += other.searches;
    detail_fetches += other.detail_fetches;
    cache_hits += other.cache_hits;
  }

  friend bool operator==(const CheckStats&, const CheckStats&) = default;
};

// The statistics of `searches` search pages whose cards got `details`.
CheckStats check_stats(const quor_core::DetailStats& details, std::uint32_t searches);

struct FetchedSerp {
  storage::repos::SerpSnapshot snapshot;
  CheckStats stats;
};

// The completed page as stored (with estimates for Google Play), after
// StateChanged for `project_ids`. When the details step fails other than
// by throttling, `page` itself with zero statistics, after the warning
// "details incomplete; ranks kept"; nothing is stored or announced then.
// Fails with "cancelled" when the job is stopped before the first attempt,
// during a pause or during the details step, with "rate_limited" when the
// store throttles past the job's last pause, and with the storage error
// when the page cannot be stored.
std::expected<FetchedSerp, ApiError> fetch_serp(const Engine& engine, const ThrottlePauser& job,
                                                const storage::repos::SerpSnapshot& page,
                                                std::span<const std::int64_t> project_ids);

}  // namespace engine::checks
