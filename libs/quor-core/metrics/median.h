#pragma once

#include <optional>
#include <span>

namespace quor_core {

// Sorts a short list ascending in IEEE total order (-NaN < -inf < ... < -0 <
// +0 < ... < +inf < NaN) by insertion sort, which beats a general sort on the
// handful of values these metrics take.
void sort_f64_small(std::span<double> values);

// The median in IEEE total order; the mean of the two middle values for an
// even count; nothing for no values.
std::optional<double> median(std::span<const double> values);

}  // namespace quor_core
