#pragma once

// The App Store search result page of one phrase in one country, built from
// a parsed search answer.
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "quor-core/app_summary.h"
#include "store-apple/apple_store_error.h"
#include "store-apple/client.h"
#include "store-apple/search_page.h"

namespace store_apple {

struct AppStoreSerp {
  std::vector<std::string> result_ids;     // every result, in page order; ranks come from here
  std::vector<quor_core::AppSummary> top;  // cards of the leading results, in page order
};

// Caches the page's cards for later lookups, then gives the first
// `search_card_limit` results their cards, looking up in one call the
// results the page has no card for. `country` is already normalised.
std::expected<AppStoreSerp, AppleStoreError> assemble_app_store_serp(const AppleStoreClient& client,
                                                                     std::string_view country,
                                                                     AppStoreSearchPage page);

}  // namespace store_apple
