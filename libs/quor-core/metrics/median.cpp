/*
 * Finds the median of doubles in IEEE total order. It copies the input, sorts the copy by
 * insertion sort for up to 20 values and by std::sort beyond that, then takes the middle value or
 * averages the two middle ones.
 */
#include "quor-core/metrics/median.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace quor_core {
namespace {

constexpr std::size_t kSmallList = 20;

// Flipping the magnitude bits of negative values makes the bit patterns
// compare as signed integers in IEEE total order.
std::int64_t total_order_key(double value) {
  auto bits = std::bit_cast<std::int64_t>(value);
  // For a negative value, bits >> 63 is all ones; shifted right once as unsigned it becomes the
  // magnitude mask, and the XOR flips those bits. For a non-negative value the mask is 0 and the
  // bits stay as they are.
  return bits ^ static_cast<std::int64_t>(static_cast<std::uint64_t>(bits >> 63) >> 1);
}

bool total_less(double a, double b) {
  return total_order_key(a) < total_order_key(b);
}

}  // namespace

void sort_f64_small(std::span<double> values) {
  for (std::size_t i = 1; i < values.size(); ++i) {
    const double value = values[i];
    std::size_t j = i;
    // The comparison is strict, so equal values stop the shift and keep their input order.
    for (; j > 0 && total_less(value, values[j - 1]); --j) values[j] = values[j - 1];
    values[j] = value;
  }
}

std::optional<double> median(std::span<const double> values) {
  if (values.empty()) return std::nullopt;
  std::vector<double> sorted(values.begin(), values.end());
  if (sorted.size() <= kSmallList) {
    sort_f64_small(sorted);
  } else {
    std::sort(sorted.begin(), sorted.end(), total_less);
  }
  const std::size_t mid = sorted.size() / 2;
  if (sorted.size() % 2 == 1) return sorted[mid];
  // Example: {1, 3, 5, 7} gives mid = 2 and (3 + 5) × 0.5 = 4.
  return (sorted[mid - 1] + sorted[mid]) * 0.5;
}

}  // namespace quor_core
