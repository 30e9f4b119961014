#pragma once

// The JSON forms of the enumerations that several records share, so that
// every writer spells their values the same way.
#include <cstdint>
#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "quor-core/vocab.h"

namespace engine {

// Number forms of the read models: values are rounded only where they are
// written, halves away from zero, and what is not a finite number is 0.
// The nearest whole number, clamped to the signed 64-bit range.
std::int64_t whole_number(double value);
// round(value × 10) / 10; negative zero becomes 0.
double one_decimal(double value);

// The value, or null when absent. (Json is a parameter only so that this
// header needs no more than the forward declarations.)
template <typename Json = nlohmann::json, typename T>
Json or_null(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

// "apple_ads", "google_ads_planner", "imported".
nlohmann::json to_value(quor_core::PopularitySource source);

// "AppleAds", "GoogleAdsPlanner", "Imported": the label of a popularity
// account whose connection test named none.
std::string_view display_name(quor_core::PopularitySource source);

}  // namespace engine
