#include "engine/views/json_forms.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "quor-core/json/number_text.h"

namespace engine::views {
namespace {

template <typename T>
nlohmann::json or_null(const std::optional<T>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

}  // namespace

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

nlohmann::json nullable(const std::optional<std::uint8_t>& value) {
  return or_null(value);
}
nlohmann::json nullable(const std::optional<std::uint32_t>& value) {
  return or_null(value);
}
nlohmann::json nullable(const std::optional<std::uint64_t>& value) {
  return or_null(value);
}
nlohmann::json nullable(const std::optional<std::string>& value) {
  return or_null(value);
}

nlohmann::json nullable_whole(const std::optional<double>& value) {
  return value ? nlohmann::json(whole_number(*value)) : nlohmann::json(nullptr);
}

nlohmann::json nullable_decimal(const std::optional<double>& value) {
  return value ? nlohmann::json(one_decimal(*value)) : nlohmann::json(nullptr);
}

}  // namespace engine::views
