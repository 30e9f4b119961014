#pragma once

// One locale of a localisation run: the candidate local phrases measured in
// the target market and scored, the best of each core phrase picked, and the
// locale's short listing written around the picks.
#include <expected>
#include <string>
#include <vector>

#include "ai/prompt/inputs.h"
#include "ai/runner.h"
#include "ai/tasks/localize_candidates.h"
#include "engine/base/api_error.h"
#include "engine/base/throttle_pauser.h"
#include "engine/core/engine.h"
#include "engine/workflows/optimizer/locale_draft.h"
#include "quor-core/markets.h"
#include "storage/repos/projects.h"

namespace engine::workflows::optimizer {

struct LocaleStepInput {
  const storage::repos::Project& project;
  std::string target_locale;
  const quor_core::MarketInfo& market;     // the test market
  ai::prompt::MarketContext label_market;  // the writer's market line
  std::string main_locale;
  ai::prompt::ListingFieldTexts main;  // the chosen listing's short texts
  std::vector<std::string> brand;
  std::vector<ai::tasks::CandidateSet> sets;  // one per core phrase
  bool stored_pages_only = false;
};

// A ready draft with every candidate, its figures and the pick, and empty
// metrics. Fails with the measurement's error (no AI request is sent then)
// or the writer's, converted; the job's stop reaches the writer.
std::expected<LocaleDraft, ApiError> localize_locale_step(const Engine& engine,
                                                          const ThrottlePauser& job,
                                                          const ai::AiRunner& runner,
                                                          const LocaleStepInput& input);

}  // namespace engine::workflows::optimizer
