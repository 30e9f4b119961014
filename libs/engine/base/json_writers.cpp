#include "engine/base/json_writers.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "quor-core/json/number_text.h"

namespace engine {

std::int64_t whole_number(double value) {
  if (!std::isfinite(value)) return 0;
  const double rounded = std::round(value);
  // 2^63 is exact as a double; anything at or past it does not fit.
  constexpr double kLimit = 9223372036854775808.0;
  if (rounded >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (rounded < -kLimit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(rounded);
}

double one_decimal(double value) {
  if (!std::isfinite(value)) return 0;
  const double rounded = quor_core::json::round_to_tenth(value);
  // Near the top of the range value × 10 overflows; such a value has no
  // tenths to round anyway.
  return std::isfinite(rounded) ? rounded : value;
}

nlohmann::json to_value(quor_core::PopularitySource source) {
  return quor_core::to_text(source);
}

std::string_view display_name(quor_core::PopularitySource source) {
  switch (source) {
    case quor_core::PopularitySource::AppleAds:
      return "AppleAds";
    case quor_core::PopularitySource::GoogleAdsPlanner:
      return "GoogleAdsPlanner";
    case quor_core::PopularitySource::Imported:
      return "Imported";
  }
  return "Imported";
}

}  // namespace engine
