#pragma once

// Reads a Play app details page.
#include <expected>
#include <string_view>

#include "store-google/app_card.h"
#include "store-google/page_data_error.h"

namespace store_google {

// The details of the page's app; `package` (the one asked for) stands in
// when the page does not name its package.
std::expected<PlayAppDetails, PageDataError> parse_play_details_page(std::string_view page,
                                                                     std::string_view package);

}  // namespace store_google
