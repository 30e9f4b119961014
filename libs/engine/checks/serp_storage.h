#pragma once

// Storing a fetched search result page: one row per store, country, phrase
// and UTC day, which is both the phrase's rank history and the day's cache
// of the search.
#include <expected>

#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "quor-core/serp_page.h"
#include "storage/repos/snapshots.h"

namespace engine::checks {

// The row of a page a store client read: dated with the UTC day of its
// `checked_at`, without id or metrics yet.
storage::repos::SerpSnapshot serp_row(quor_core::SerpPage page);

// The page a stored row holds, with no detail statistics.
quor_core::SerpPage serp_page(const storage::repos::SerpSnapshot& row);

// Stores `page` (its id, volume and difficulty are not read) as the row of
// its day and returns the row read back. With `estimate` a Google Play page
// gets volume and difficulty estimated from its cards at density 1; every
// other page is stored without them, clearing those of an earlier save of
// the day. Holds the database lock for the write and the read-back only;
// broadcasts nothing.
std::expected<storage::repos::SerpSnapshot, ApiError> save_serp_snapshot(
    const Engine& engine, storage::repos::SerpSnapshot page, bool estimate);

}  // namespace engine::checks
