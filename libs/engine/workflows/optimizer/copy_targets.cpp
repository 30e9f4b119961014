/*
 * Chooses the phrases the long copy is written around. The user's target phrases come first; when
 * there are none it uses the core phrases, and when there are none of those it uses the top
 * measured phrases. Only the last case sorts, and only that case is cut to a fixed count.
 */
#include "engine/workflows/optimizer/copy_targets.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace engine::workflows::optimizer {
namespace {

// Caps only the measured fallback; user and core lists are returned whole.
constexpr std::size_t kFallbackTargets = 8;

// a before b: present before absent, then the greater value.
bool present_and_greater(std::optional<std::uint8_t> a, std::optional<std::uint8_t> b) {
  return a && (!b || *a > *b);
}

}  // namespace

void sort_target_phrase_candidates(std::vector<const ai::prompt::PhraseMetric*>& candidates) {
  std::ranges::stable_sort(
      candidates, [](const ai::prompt::PhraseMetric* a, const ai::prompt::PhraseMetric* b) {
        // Volume decides only when popularities are equal, including when both are absent.
        if (a->popularity != b->popularity)
          return present_and_greater(a->popularity, b->popularity);
        return present_and_greater(a->volume, b->volume);
      });
}

std::vector<std::string> copy_target_phrases(std::span<const std::string> target_phrases,
                                             std::span<const std::string> core_phrases,
                                             std::span<const ai::prompt::PhraseMetric> measured) {
  if (!target_phrases.empty()) return {target_phrases.begin(), target_phrases.end()};
  if (!core_phrases.empty()) return {core_phrases.begin(), core_phrases.end()};
  std::vector<const ai::prompt::PhraseMetric*> candidates;
  // The candidates point into `measured`, so they must not outlive the span.
  for (const ai::prompt::PhraseMetric& metric : measured) candidates.push_back(&metric);
  sort_target_phrase_candidates(candidates);
  std::vector<std::string> phrases;
  for (std::size_t i = 0; i < std::min(candidates.size(), kFallbackTargets); ++i)
    phrases.push_back(candidates[i]->phrase);
  return phrases;
}

}  // namespace engine::workflows::optimizer
