/*
 * Implements index-path reading of parsed JSON data blocks. Every lookup reduces to element(),
 * which yields nothing for a non-array or an out-of-range index, so a failed step anywhere makes
 * the whole path read as nothing. The typed readers sit on at(), check the value's kind, and
 * convert numbers with clamping instead of plain casts.
 */
#include "store-google/positions.h"

#include <limits>

#include "quor-core/text/utf8.h"

namespace store_google::positions {
namespace json = quor_core::json;

namespace {

std::optional<ValueRef> element(ValueRef array, std::size_t index) {
  if (array.kind() != json::Kind::kArray || index >= array.size()) return std::nullopt;
  auto it = array.elements().begin();
  // Steps the iterator one element at a time, so the cost grows with the index.
  for (std::size_t i = 0; i < index; ++i) ++it;
  return *it;
}

// 2^64 as a double: the first value a 64-bit count cannot hold.
constexpr double kCountLimit = 18446744073709551616.0;

// Out-of-range values become infinities, as IEEE conversion makes them.
float to_float(double value) {
  if (value > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
  if (value < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

std::uint64_t saturating_count(double value) {
  // Comparisons with NaN are false, so NaN lands here as well as 0 and negatives.
  if (!(value > 0)) return 0;  // negative or not a number
  // Clamped: 1e30 gives the largest uint64 instead of an out-of-range cast.
  if (value >= kCountLimit) return std::numeric_limits<std::uint64_t>::max();
  // Truncates toward zero: 2.7 gives 2.
  return static_cast<std::uint64_t>(value);
}

}  // namespace

std::optional<ValueRef> at(ValueRef value, Path path) {
  // An empty path yields `value` itself.
  std::optional<ValueRef> current = value;
  for (const std::size_t index : path) {
    current = element(*current, index);
    if (!current) return std::nullopt;
  }
  return current;
}

std::optional<ValueRef> array_at(ValueRef value, Path path, std::size_t count) {
  const auto found = at(value, path);
  // A count of 0 accepts any array, including an empty one.
  if (!found || found->kind() != json::Kind::kArray || found->size() < count) return std::nullopt;
  return found;
}

bool starts_with_string(ValueRef value) {
  const auto first = element(value, 0);
  return first && first->kind() == json::Kind::kString;
}

std::optional<ValueRef> member(ValueRef object, std::string_view key) {
  if (object.kind() != json::Kind::kObject) return std::nullopt;
  std::optional<ValueRef> found;
  // Scans every entry rather than stopping at the first, so the last duplicate wins.
  for (const json::Entry entry : object.entries()) {
    if (entry.key.as_string() == key) found = entry.value;
  }
  return found;
}

std::optional<std::string> text_of(ValueRef value) {
  if (value.kind() != json::Kind::kString) return std::nullopt;
  const std::string_view trimmed = quor_core::utf8::trim_white_space(value.as_string());
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

std::optional<std::string> text_at(ValueRef value, Path path) {
  const auto found = at(value, path);
  return found ? text_of(*found) : std::nullopt;
}

std::optional<float> float_at(ValueRef value, Path path) {
  const auto found = at(value, path);
  if (!found || found->kind() != json::Kind::kNumber) return std::nullopt;
  return to_float(found->as_f64());
}

std::optional<std::uint64_t> count_of(ValueRef value) {
  if (value.kind() != json::Kind::kNumber) return std::nullopt;
  // Unsigned integers are taken exactly; going through a double would round those above 2^53.
  if (value.number_kind() == json::NumberKind::kU64) return value.as_u64();
  return saturating_count(value.as_f64());
}

std::optional<std::uint64_t> count_at(ValueRef value, Path path) {
  const auto found = at(value, path);
  return found ? count_of(*found) : std::nullopt;
}

}  // namespace store_google::positions
