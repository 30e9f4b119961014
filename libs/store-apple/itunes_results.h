#pragma once

// Reading the answers of the iTunes lookup and search services.
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "quor-core/app_summary.h"
#include "store-apple/apple_store_error.h"

namespace store_apple {

// The cards of the app items of a lookup or search answer, in answer
// order. Items that are no app, or lack an id or a name, are dropped; any
// fault of the JSON fails the whole body with a Structure error
// ("itunes lookup/search").
std::expected<std::vector<quor_core::AppSummary>, AppleStoreError> parse_itunes_results(
    std::string_view body);

// The artwork address resized to 128x128: a last segment such as
// "512x512bb.jpg" becomes "128x128bb.jpg"; an address of another shape is
// returned unchanged.
std::string icon_url_from_artwork(std::string_view artwork_url);

}  // namespace store_apple
