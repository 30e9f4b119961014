#pragma once

// Value forms of the read models' JSON. Absent values are null. Numbers are
// computed at full precision and rounded only where they are written,
// halves away from zero; a value that is not finite is written as 0.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace engine::views {

// The nearest whole number, clamped to the signed 64-bit range.
std::int64_t whole_number(double value);

// round(value × 10) / 10; negative zero becomes 0.
double one_decimal(double value);

nlohmann::json nullable(const std::optional<std::uint8_t>& value);
nlohmann::json nullable(const std::optional<std::uint32_t>& value);
nlohmann::json nullable(const std::optional<std::uint64_t>& value);
nlohmann::json nullable(const std::optional<std::string>& value);

// Written as whole_number / one_decimal.
nlohmann::json nullable_whole(const std::optional<double>& value);
nlohmann::json nullable_decimal(const std::optional<double>& value);

}  // namespace engine::views
