#pragma once

// One search of a store for a rank check: today's result page of a phrase
// in a market, read from the store's public search, not yet stored.
#include <expected>
#include <stop_token>
#include <string_view>

#include "engine/checks/fetch_serp.h"
#include "engine/core/engine.h"
#include "engine/core/store_clients.h"
#include "quor-core/vocab.h"

namespace engine::checks {

// The page as its row of the UTC day the store client read it, with the
// requests it took: one search, and for Google Play the cards already
// completed from the details caches and those still pending. A market
// outside the store's table fails invalid_input 'unknown market
// "<country>"' before any request; so does an App Store market without a
// storefront id ("no Apple storefront id") and a blank App Store phrase.
// The store throttling us is rate_limited.
std::expected<FetchedSerp, ApiError> search_store_page(const Engine& engine, quor_core::Store store,
                                                       std::string_view country,
                                                       std::string_view phrase,
                                                       std::stop_token stop);

}  // namespace engine::checks
