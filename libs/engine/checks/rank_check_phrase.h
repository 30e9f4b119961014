#pragma once

// Checking one phrase in one market: today's search result page, from the
// page already stored today when there is one (no request), else fresh from
// the store, stored and announced. The app's rank is its place in the
// page's result ids; readers of the stored pages work it out.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>

#include "engine/base/api_error.h"
#include "engine/base/throttle_pauser.h"
#include "engine/checks/fetch_serp.h"
#include "engine/checks/market_density.h"
#include "engine/core/engine.h"
#include "quor-core/vocab.h"
#include "storage/repos/snapshots.h"

namespace engine::checks {

struct CheckedPhrase {
  storage::repos::SerpSnapshot snapshot;  // as stored, with its row id
  CheckStats stats;
  bool cached = false;  // answered from today's stored page
};

// The day a check stores its pages under: the UTC day of the engine clock.
storage::Day check_day(const Engine& engine);

// The page of (store, country, phrase) stored today, if any.
std::expected<std::optional<storage::repos::SerpSnapshot>, ApiError> todays_page(
    const Engine& engine, quor_core::Store store, std::string_view country,
    std::string_view phrase);

// A Google Play page stored before its card details came: it has results
// but no metrics yet, so a check still completes its cards.
bool lacks_details(const storage::repos::SerpSnapshot& page);

// Unless `force`, today's stored page answers (a Google Play page still
// without metrics gets its card details completed first). Otherwise the
// store is searched, throttling waited out through `job`, and the page
// stored (with metrics only when no card is pending) and announced to
// `notify_ids`; a Google Play page then gets its card details. Fails with
// "cancelled" once the job is stopped, "rate_limited" when the store
// throttles past the job's last pause, or the search's or storage's error.
std::expected<CheckedPhrase, ApiError> check_phrase_rank(const Engine& engine,
                                                         const ThrottlePauser& job,
                                                         quor_core::Store store,
                                                         std::string_view country,
                                                         std::string_view phrase, bool force,
                                                         std::span<const std::int64_t> notify_ids);

// Today's US page of a phrase for a density update, checked as a rank check
// would check it (unforced, announced to nobody).
UsPageFetcher us_page_check(const Engine& engine, const ThrottlePauser& job,
                            quor_core::Store store);

}  // namespace engine::checks
