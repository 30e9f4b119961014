/*
 * Rates how established an app is from its rating count and, on Google Play, its install count.
 */
#include "quor-core/metrics/strength.h"

#include <algorithm>
#include <cmath>

namespace quor_core {

double app_strength(const AppSummary& app, Store store) {
  const auto ratings = static_cast<double>(app.rating_count);
  if (store == Store::Apple) return ratings;
  const double installs_rated = app.installs ? static_cast<double>(*app.installs) / 60.0 : 0.0;
  // Example: 400 ratings and 600,000 installs give d = 10,000, and sqrt(400 × 10,000) = 2,000.
  if (installs_rated > 0 && ratings != 0) return std::sqrt(ratings * installs_rated);
  return std::max(installs_rated, ratings);
}

}  // namespace quor_core
