#pragma once

// What a localisation run would do, counted before it runs: the searches of
// candidate phrases it would make and the AI requests it would send. The
// targets are those the run itself would resolve. Reads only.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "engine/workflows/optimizer/optimizer_doc.h"
#include "storage/repos/projects.h"
#include "storage/repos/terms.h"

namespace engine::workflows::optimizer {

struct LocalizePlan {
  // Searches whose phrase is known now, each (market, phrase) once, in
  // order of market, then phrase.
  std::vector<storage::repos::MarketPhrase> measured_pairs;
  // One market code per search of a phrase the AI has still to find.
  std::vector<std::string> unmeasured_searches;
  std::uint32_t ai_calls = 0;
  std::uint32_t parallel = 1;
};

// All: the core phrases themselves searched in each target's market, a
// local phrase searched for each phrase of a non-English target, one write
// per target and one translation per batch with a non-English target,
// `parallelism` at once. Markets: three candidates per core phrase searched
// in each known target's market and two requests per target, one at once.
LocalizePlan estimate_localize_run(quor_core::Store store, std::span<const std::string> targets,
                                   std::span<const std::string> core_phrases, LocalizeScope scope,
                                   std::uint32_t parallelism);

// What the estimate is made from.
struct LocalizeEstimateInputs {
  std::vector<std::string> targets;       // the locales the run would write
  std::vector<std::string> core_phrases;  // "core phrase" when none is chosen yet
  std::uint32_t new_locales = 0;          // targets without a stored listing
};

// The project's document (main locale "en-US" without one), the run's
// targets for the scope and the project's stored listings.
std::expected<LocalizeEstimateInputs, ApiError> localize_estimate_inputs(
    const Engine& engine, const storage::repos::Project& project, LocalizeScope scope);

}  // namespace engine::workflows::optimizer
