#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "popularity/error.h"

namespace popularity::google_ads {

// A Google Ads customer id as the API takes it: the 10 digits of
// "123-456-7890" or "123 456 7890". Anything else, an empty text included,
// is InvalidInput.
std::expected<std::string, PopularityError> normalize_customer_id(std::string_view text);

}  // namespace popularity::google_ads
