#pragma once

// A market's density for the day: how strong the apps of an App Store
// market are next to the same apps in the United States store, measured on
// the phrases just checked in the market against the US pages of the same
// day. It scales the market's keyword difficulty, and is kept once per
// store, country and UTC day.
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "quor-core/app_summary.h"
#include "quor-core/vocab.h"
#include "storage/day.h"
#include "storage/repos/snapshots.h"
#include "storage/shared_connection.h"

namespace engine::checks {

// Most US pages that one density update fetches.
inline constexpr int kUsPageFetchBudget = 5;

// Today's US page of a phrase, for a density update: in a rank check the
// page check of ("us", phrase), which reuses a page stored earlier today,
// stores a fresh one, and waits out throttling and watches cancellation
// through the job. Fails with the page check's error ("rate_limited",
// "cancelled", or another).
using UsPageFetcher =
    std::function<std::expected<storage::repos::SerpSnapshot, ApiError>(std::string_view phrase)>;

struct DensityInputs {
  quor_core::Store store = quor_core::Store::Apple;
  std::string country;
  // The pages just checked in the market; only phrase and top are read.
  std::vector<storage::repos::SerpSnapshot> market_pages;
  std::vector<std::string> us_reference_phrases;
  bool stored_pages_only = false;  // no US page is fetched
};

// Today's stored US pages by phrase in Unicode lower case; a later phrase of
// the same key replaces the earlier page.
using UsPages = std::map<std::string, storage::repos::SerpSnapshot>;

// The phrases of the project's visible keywords in its "us" market, by
// phrase; empty when the project does not track "us".
std::expected<std::vector<std::string>, ApiError> list_us_reference_phrases(
    const Engine& engine, std::int64_t project_id);

// The stored US pages of `phrases` on `day`, under one database lock.
std::expected<UsPages, ApiError> load_us_snapshots(const storage::SharedConnection& db,
                                                   quor_core::Store store,
                                                   std::span<const std::string> phrases,
                                                   storage::Day day);

// Every card of the pages, page after page, in card order.
std::vector<quor_core::AppSummary> collect_page_apps(
    std::span<const storage::repos::SerpSnapshot> pages);

// The market's density, stored as today's row of (store, country). Google
// Play, the "us" market and an empty page list give 1.0 at once, without a
// read or a write. Otherwise the market's cards are compared with the
// cards of today's stored US pages; when they share too few apps, up to
// kUsPageFetchBudget missing US pages are fetched with `fetch_us_page`
// (none with stored_pages_only), stopping early once the density is found
// or when the store throttles. Returns 1.0 when no density can be found
// (the row then holds NULL). Fails on a storage error or when the fetch
// was cancelled; other fetch failures are logged and skipped.
std::expected<double, ApiError> update_market_density(const Engine& engine,
                                                      const DensityInputs& inputs,
                                                      const UsPageFetcher& fetch_us_page);

}  // namespace engine::checks
