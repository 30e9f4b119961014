/*
 * Readers for plain values first peek at the kind, so a wrong kind is reported before anything is
 * taken. Numbers are then sorted by NumberKind: a float is an invalid type for an integer reader,
 * and an integer out of range is an invalid value. Integer readers get their bounds and type name
 * from the caller. read_any and read_variant pass straight to the source.
 */
#include "quor-core/json/values.h"

#include <cmath>

#include "quor-core/json/describe.h"
#include "quor-core/try.h"

namespace quor_core::json {

namespace {

// The next value as a scalar of `kind`, or the type error.
std::expected<Scalar, JsonError> take(Source& source, Kind kind, std::string_view expected) {
  // Peeking first means a value of the wrong kind is never taken from the source.
  const Kind next = TRY(source.peek());
  if (next != kind) return std::unexpected(wrong_type(source, next, expected));
  return source.take_scalar();
}

}  // namespace

std::expected<std::string, JsonError> read_string(Source& source) {
  const Scalar scalar = TRY(take(source, Kind::kString, "a string"));
  return std::string(scalar.text);
}

std::expected<bool, JsonError> read_bool(Source& source) {
  const Scalar scalar = TRY(take(source, Kind::kBool, "a boolean"));
  return scalar.boolean;
}

std::expected<std::uint64_t, JsonError> read_unsigned(Source& source, std::uint64_t max,
                                                      std::string_view name) {
  const Scalar n = TRY(take(source, Kind::kNumber, name));
  if (n.number == NumberKind::kF64) {
    return std::unexpected(source.error(invalid_type(describe(n), name)));
  }
  // With max 255 for "u8", 300 fails here, and so does any kI64 number, as an invalid value.
  if (n.number == NumberKind::kI64 || n.u > max) {
    return std::unexpected(source.error(invalid_value(describe(n), name)));
  }
  return n.u;
}

std::expected<std::int64_t, JsonError> read_signed(Source& source, std::int64_t min,
                                                   std::int64_t max, std::string_view name) {
  const Scalar n = TRY(take(source, Kind::kNumber, name));
  if (n.number == NumberKind::kF64) {
    return std::unexpected(source.error(invalid_type(describe(n), name)));
  }
  // kI64 is compared with `min` and kU64 with `max`: for "i8" (−128 to 127), −5 passes and 200
  // fails.
  const bool fits =
      n.number == NumberKind::kI64 ? n.i >= min : n.u <= static_cast<std::uint64_t>(max);
  if (!fits) return std::unexpected(source.error(invalid_value(describe(n), name)));
  // The cast keeps the value, because n.u was checked to be at most `max`.
  return n.number == NumberKind::kI64 ? n.i : static_cast<std::int64_t>(n.u);
}

std::expected<double, JsonError> read_f64(Source& source) {
  const Scalar n = TRY(take(source, Kind::kNumber, "f64"));
  // Integers become doubles, so 3 reads as 3.0; unsigned values above 2^53 round to the nearest
  // double.
  if (n.number == NumberKind::kU64) return static_cast<double>(n.u);
  if (n.number == NumberKind::kI64) return static_cast<double>(n.i);
  return n.f;
}

std::expected<float, JsonError> read_f32(Source& source) {
  const Scalar n = TRY(take(source, Kind::kNumber, "f32"));
  // Integers convert straight to the nearest float, not through a double.
  if (n.number == NumberKind::kU64) return static_cast<float>(n.u);
  if (n.number == NumberKind::kI64) return static_cast<float>(n.i);
  // Past the largest float by half a step or more rounds to infinity; the
  // conversion itself is only defined within the float range.
  constexpr double kMax = std::numeric_limits<float>::max();
  // The largest float is (2 − 2^−23)·2^127, and one step there is 2^104. Adding half a step,
  // 2^103, gives the midpoint to 2^128. From that point on, rounding to nearest gives infinity.
  constexpr double kRoundsToInfinity = kMax + 0x1p103;
  if (std::fabs(n.f) >= kRoundsToInfinity) {
    return n.f < 0 ? -std::numeric_limits<float>::infinity()
                   : std::numeric_limits<float>::infinity();
  }
  // Between the largest float and the midpoint, the value rounds down to the largest float,
  // keeping its sign.
  if (std::fabs(n.f) > kMax) {
    return n.f < 0 ? std::numeric_limits<float>::lowest() : std::numeric_limits<float>::max();
  }
  // Within the range, the cast rounds to the nearest float.
  return static_cast<float>(n.f);
}

std::expected<void, JsonError> read_any(Source& source, nlohmann::json& out) {
  return source.take_any(out);
}

std::expected<std::size_t, JsonError> read_variant(Source& source,
                                                   std::span<const std::string_view> names) {
  return source.take_variant(names);
}

}  // namespace quor_core::json
