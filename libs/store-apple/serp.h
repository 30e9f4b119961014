#pragma once

// The App Store search result page of one phrase in one country, built from
// a parsed search answer.
#include <expected>
#include <string_view>

#include "quor-core/serp_page.h"
#include "store-apple/apple_store_error.h"
#include "store-apple/client.h"
#include "store-apple/search_page.h"

namespace store_apple {

// Caches the page's cards for later lookups, then gives the first
// `search_card_limit` results their cards, looking up in one call the
// results the page has no card for. `country` is already normalised. The
// page has its store, country, every result id (ranks come from here) and
// the leading cards; its phrase and time are the caller's.
std::expected<quor_core::SerpPage, AppleStoreError> assemble_app_store_serp(
    const AppleStoreClient& client, std::string_view country, AppStoreSearchPage page);

}  // namespace store_apple
