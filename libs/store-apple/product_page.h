#pragma once

// Reading the public App Store product page of one app.
#include <expected>
#include <string_view>

#include "quor-core/metrics/listing.h"
#include "store-apple/apple_store_error.h"

namespace store_apple {

// The page's name, subtitle and description for `locale`. Each text comes
// from the first of the page's three copies that has it: the embedded
// server data, the JSON-LD record, then the visible HTML. Fails with a
// Structure error ("public listing page") only when no copy names the app.
std::expected<quor_core::Listing, AppleStoreError> parse_app_store_page(std::string_view html,
                                                                        std::string_view app_id,
                                                                        std::string_view locale);

}  // namespace store_apple
