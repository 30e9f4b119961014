/*
 * Scores one search result page for volume and difficulty, each 0 to 100. Volume sums match weight
 * times strength over the first 50 cards and maps the total onto a log scale. Difficulty takes the
 * median strength of the first 10 cards, divides it by the market density and takes its log.
 */
#include "quor-core/metrics/signal.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "quor-core/metrics/median.h"
#include "quor-core/metrics/strength.h"
#include "quor-core/text/fold.h"
#include "quor-core/text/matching.h"

namespace quor_core {
namespace {

constexpr std::size_t kDifficultyCards = 10;
constexpr std::size_t kVolumeCards = 50;
// Ten million ratings among the matching apps is as much demand as a phrase
// can show.
const double kFullVolumeLog = std::log10(1.0 + 1e7);

std::uint8_t to_score(double value) {
  return static_cast<std::uint8_t>(std::clamp(std::round(value), 0.0, 100.0));
}

std::uint8_t volume_score(const SerpView& snapshot, Store store, const GenericWords& generic) {
  const FoldedKeyword keyword = fold_keyword(snapshot.phrase, generic);
  double matched = 0;
  for (const AppSummary& card : snapshot.top.first(std::min(snapshot.top.size(), kVolumeCards))) {
    matched += match_app(keyword, card) * app_strength(card, store);
  }
  // Example: matched = 999 gives log10(1000) = 3 and m ≈ 3/7 ≈ 0.43, so 100 × m² ≈ 18.4, which
  // becomes 18. Squaring keeps small totals low.
  const double m = std::fmin(1.0, std::log10(std::fmax(matched, 0.0) + 1.0) / kFullVolumeLog);
  return to_score(100.0 * m * m);
}

std::uint8_t difficulty_score(const SerpView& snapshot, double density, Store store) {
  std::vector<double> strengths;
  for (const AppSummary& card :
       snapshot.top.first(std::min(snapshot.top.size(), kDifficultyCards))) {
    strengths.push_back(app_strength(card, store));
  }
  const double typical = median(strengths).value_or(0.0);
  // Flooring density at 0.001 keeps the division finite.
  const double x = std::fmin(1.0, std::fmax(0.001, density));
  // Example: typical 9999 at density 1 gives log10(10000) = 4, so the score is 80. At density 0.1
  // it is about 5, which gives 100; anything beyond five orders clamps to 100.
  return to_score(std::log10(std::fmax(typical, 0.0) / x + 1.0) / 5.0 * 100.0);
}

}  // namespace

SerpEstimate estimate_keyword_metrics(const SerpView& snapshot, double density, Store store,
                                      const GenericWords& generic) {
  if (snapshot.top.empty()) {
    // No results at all means no demand and no competition; ids without cards mean the page cannot
    // be judged.
    if (snapshot.result_ids.empty()) return {0, 0};
    return {};
  }
  return {volume_score(snapshot, store, generic), difficulty_score(snapshot, density, store)};
}

}  // namespace quor_core
