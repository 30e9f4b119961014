#pragma once

// Small steps of the optimizer's scout workflow around its AI tasks: the
// brand an app name carries, the listing kept only in a market's primary
// locale, and a market's phrases.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quor-core/markets.h"
#include "quor-core/metrics/listing.h"

namespace ai::tasks {

// The text before the first separator (":", " - ", " – ", " | ", tried in
// that order) of the project's name when the project is the user's own
// app; none for other projects, a name without a separator or an empty
// brand.
std::vector<std::string> brand_from_app_name(std::string_view name, bool own_app);

// The listing when its locale is the market's primary one (its first
// listing locale, else its search language), ignoring ASCII case.
std::optional<quor_core::Listing> keep_listing_in_primary_locale(
    std::optional<quor_core::Listing> listing, const quor_core::MarketInfo& market);

// The values of the pairs whose key is `key`, in order, at most n; the
// pairs' storage is reused.
std::vector<std::string> take_values_for_key(std::vector<std::pair<std::string, std::string>> pairs,
                                             std::string_view key, std::size_t n);

}  // namespace ai::tasks
