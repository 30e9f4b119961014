#pragma once

// Reads a Play search page into its app cards.
#include <expected>
#include <string_view>
#include <vector>

#include "quor-core/app_summary.h"
#include "store-google/page_data_error.h"

namespace store_google {

// The cards of the page in page order, each package once (its first
// place): per section the primary card, then the list items. Sections of
// similar apps are passed over.
std::expected<std::vector<quor_core::AppSummary>, PageDataError> parse_play_search_page(
    std::string_view page);

}  // namespace store_google
