/*
 * Measures market density by matching local result cards to United States cards by app id and
 * taking the clamped median of their strength ratios.
 */
#include "quor-core/metrics/density.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "quor-core/metrics/median.h"
#include "quor-core/metrics/strength.h"

namespace quor_core {
namespace {

constexpr std::size_t kMinShared = 5;

}  // namespace

std::optional<double> market_density(std::span<const AppSummary> local,
                                     std::span<const AppSummary> united_states) {
  // emplace keeps the first United States card when an id repeats.
  std::unordered_map<std::string_view, const AppSummary*> us_by_id;
  for (const AppSummary& card : united_states) us_by_id.emplace(card.id, &card);

  std::unordered_set<std::string_view> seen;
  std::vector<double> ratios;
  for (const AppSummary& card : local) {
    // Only each app's first local card counts; later cards with the same id are skipped.
    if (!seen.insert(card.id).second) continue;
    const auto us = us_by_id.find(card.id);
    if (us == us_by_id.end()) continue;
    const double us_strength = app_strength(*us->second, us->second->store);
    // Skips a zero, negative or NaN United States strength, which would make the ratio infinite or
    // NaN.
    if (!(us_strength > 0)) continue;
    ratios.push_back(app_strength(card, card.store) / us_strength);
  }
  if (ratios.size() < kMinShared) return std::nullopt;
  return std::clamp(*median(ratios), 0.001, 1.0);
}

}  // namespace quor_core
