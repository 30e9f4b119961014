#pragma once

// The phrases a project's long copy is measured against.
#include <span>
#include <string>
#include <vector>

#include "ai/prompt/inputs.h"

namespace engine::workflows::optimizer {

// Stable: a higher popularity first, one without popularity last; between
// equal popularities (or none), a higher volume first, none last.
void sort_target_phrase_candidates(std::vector<const ai::prompt::PhraseMetric*>& candidates);

// The user's target phrases, else the chosen core phrases, else the best
// eight measured phrases in candidate order.
std::vector<std::string> copy_target_phrases(std::span<const std::string> target_phrases,
                                             std::span<const std::string> core_phrases,
                                             std::span<const ai::prompt::PhraseMetric> measured);

}  // namespace engine::workflows::optimizer
