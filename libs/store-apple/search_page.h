#pragma once

// Reading the App Store search web service's answer: the ordered result
// ids of the page and the app cards it carries.
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "store-apple/apple_store_error.h"
#include "store-apple/lookup_cache.h"

namespace store_apple {

struct AppStoreSearchPage {
  std::vector<std::string> result_ids;  // in page order, repeats kept
  AppsById cards;
};

// Fails with a Structure error ("mzstore search") on any fault of the JSON,
// and with "missing pageData" when the page has no page data.
std::expected<AppStoreSearchPage, AppleStoreError> parse_app_store_search(std::string_view body);

}  // namespace store_apple
