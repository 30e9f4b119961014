/*
 * Estimates a localize run for a project and writes the estimate as JSON text. It loads the
 * project, gathers the targets and core phrases for the scope, and plans the run over the AI
 * pool's capacity. It then counts cached and still-needed store checks for the planned phrases,
 * and derives the expected time from the requests, the store's request interval and the AI calls.
 */
#include "engine/commands/localize_estimate.h"

#include <algorithm>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/db_reads.h"
#include "engine/views/check_estimate.h"
#include "engine/views/localize_estimate.h"
#include "engine/workflows/optimizer/localize_estimate.h"
#include "quor-core/try.h"

namespace engine::commands {
namespace {

// Clamps at the uint32 maximum so a count written to the JSON never wraps. With b = 0 it only
// narrows one size, as for "locales".
std::uint32_t saturated_sum(std::size_t a, std::size_t b) {
  return static_cast<std::uint32_t>(
      std::min<std::size_t>(a + b, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

std::expected<JsonText, ApiError> get_localize_estimate(const Engine& engine,
                                                        std::string_view project_id,
                                                        api::LocalizeScope scope) {
  namespace optimizer = workflows::optimizer;
  const storage::repos::Project project = TRY(load_project_arg(engine, project_id));
  const optimizer::LocalizeEstimateInputs inputs =
      TRY(optimizer::localize_estimate_inputs(engine, project, scope));
  // At least 1, so the plan is given a parallelism of 1 even when the pool reports a capacity of
  // 0.
  const std::uint32_t parallelism = std::max(1u, engine.ai_pool()->stats().capacity);
  const optimizer::LocalizePlan plan = optimizer::estimate_localize_run(
      project.store, inputs.targets, inputs.core_phrases, scope, parallelism);
  const views::MarketChecks checks = TRY(views::estimate_market_checks(
      engine, project.store, plan.measured_pairs, plan.unmeasured_searches));

  // ordered_json keeps the keys in the order they are set below.
  nlohmann::ordered_json value;
  value["projectId"] = std::to_string(project.id);
  // The scope's enumeration value indexes its name table.
  value["scope"] = api::kLocalizeScopeNames[static_cast<std::size_t>(scope)];
  value["locales"] = saturated_sum(inputs.targets.size(), 0);
  value["newLocales"] = inputs.new_locales;
  value["aiCalls"] = plan.ai_calls;
  // Measured pairs plus unmeasured searches: 40 pairs and 10 searches give 50 phrases.
  value["phrases"] = saturated_sum(plan.measured_pairs.size(), plan.unmeasured_searches.size());
  value["cached"] = checks.cached;
  value["requests"] = checks.requests;
  value["etaSeconds"] = views::localize_eta_seconds(
      scope, checks.requests, views::estimate_request_interval(engine, project.store),
      plan.ai_calls, plan.parallel);
  value["parallel"] = plan.parallel;
  return JsonText{value.dump()};
}

}  // namespace engine::commands
