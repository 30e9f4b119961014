#pragma once

// The page's localisation estimate: what a localisation run of the project
// would write, ask and search, and how long it would take. Reads only:
// writes nothing and starts nothing.
//   - the run's plan, counted before it runs: the searches of candidate
//     phrases it would make and the AI requests it would send, for the
//     targets the run itself would resolve;
//   - the store side: how many of those searches today's stored pages
//     already answer, and the store requests left;
//   - the wall time the run is expected to take.
#include <chrono>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/api/action_enums.h"
#include "engine/base/api_error.h"
#include "engine/base/json_text.h"
#include "engine/core/engine.h"
#include "quor-core/vocab.h"
#include "storage/repos/projects.h"
#include "storage/repos/terms.h"

namespace engine::views {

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
                                   std::span<const std::string> core_phrases,
                                   api::LocalizeScope scope, std::uint32_t parallelism);

// What the estimate is made from.
struct LocalizeEstimateInputs {
  std::vector<std::string> targets;       // the locales the run would write
  std::vector<std::string> core_phrases;  // "core phrase" when none is chosen yet
  std::uint32_t new_locales = 0;          // targets without a stored listing
};

// The project's document (main locale "en-US" without one), the run's
// targets for the scope and the project's stored listings.
std::expected<LocalizeEstimateInputs, ApiError> localize_estimate_inputs(
    const Engine& engine, const storage::repos::Project& project, api::LocalizeScope scope);

struct MarketChecks {
  std::uint32_t cached = 0;    // known searches that today's pages answer
  std::uint32_t requests = 0;  // rounded
};

// `measured`: searches of known phrases, read against today's pages as a
// rank check would; `unmeasured`: one market code per search of a phrase
// still to be found, costed as a never-searched phrase. invalid_input
// "unknown market \"<code>\"" for a Google Play market the store lacks.
std::expected<MarketChecks, ApiError> estimate_market_checks(
    const Engine& engine, quor_core::Store store,
    std::span<const storage::repos::MarketPhrase> measured,
    std::span<const std::string> unmeasured);

// Each AI request reckoned at 20 seconds, `parallel` at once (0 counts as
// 1); store requests at `interval` each. Scope all searches while the AI
// works (the longer of the two), scope markets one after the other (their
// sum). Whole seconds, rounded up.
std::uint32_t localize_eta_seconds(api::LocalizeScope scope, std::uint32_t requests,
                                   std::chrono::duration<double> interval, std::uint32_t ai_calls,
                                   std::uint32_t parallel);

// The estimate's JSON object, keys in the record's order.
std::expected<JsonText, ApiError> get_localize_estimate(const Engine& engine,
                                                        std::string_view project_id,
                                                        api::LocalizeScope scope);

}  // namespace engine::views
