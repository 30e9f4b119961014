/*
 * Estimates a localisation run without starting it. get_localize_estimate loads the project and
 * gathers its targets, core phrases and count of new locales. estimate_localize_run plans the
 * searches and AI calls, estimate_market_checks costs those searches against stored pages, and
 * localize_eta_seconds turns both into a wall time. Counts are saturated to 32 bits, and the
 * record is dumped as JSON text.
 */
#include "engine/views/localize_estimate.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/api/estimates.h"
#include "engine/base/args.h"
#include "engine/base/db_call.h"
#include "engine/base/saturated.h"
#include "engine/core/db_reads.h"
#include "engine/views/check_estimate.h"
#include "engine/views/pair_estimate.h"
#include "engine/workflows/optimizer/doc_edit.h"
#include "engine/workflows/optimizer/localize_plan.h"
#include "engine/workflows/optimizer/optimizer_doc.h"
#include "quor-core/text/ascii.h"
#include "quor-core/text/phrase.h"
#include "quor-core/try.h"
#include "storage/repos/listings.h"

namespace engine::views {
namespace {

namespace optimizer = workflows::optimizer;

// In Markets scope each core phrase yields this many candidates per market; 2 phrases and 3 known
// locales make 18 searches.
constexpr std::size_t kCandidatesPerPhrase = 3;
constexpr std::uint32_t kRequestsPerMarketLocale = 2;

// A flat figure per AI request, divided by parallelism in localize_eta_seconds.
constexpr double kAiRequestSeconds = 20;

std::uint32_t clamped_seconds(double value) {
  // `!(value > 0)` also sends NaN to 0; values above the 32-bit maximum are clamped before the
  // cast, which truncates toward zero.
  if (!(value > 0)) return 0;
  return static_cast<std::uint32_t>(
      std::min(value, static_cast<double>(std::numeric_limits<std::uint32_t>::max())));
}

// Adds in size_t, then saturates the sum to 32 bits.
std::uint32_t saturated_sum(std::size_t a, std::size_t b) {
  return saturated_u32(a + b);
}

}  // namespace

LocalizePlan estimate_localize_run(quor_core::Store store, std::span<const std::string> targets,
                                   std::span<const std::string> core_phrases,
                                   api::LocalizeScope scope, std::uint32_t parallelism) {
  // Phrases are normalised first, so the pair set below merges phrases that normalise alike.
  std::vector<std::string> phrases;
  for (const std::string& phrase : core_phrases)
    phrases.push_back(quor_core::normalize_phrase(phrase));
  LocalizePlan plan;
  if (scope == api::LocalizeScope::Markets) {
    for (const std::string& locale : targets) {
      const quor_core::MarketInfo* market = quor_core::find_store_locale(store, locale);
      // An unknown locale adds no searches but still counts toward ai_calls, which uses
      // targets.size(); 2 targets with one unknown still give 4 calls.
      if (market == nullptr) continue;
      plan.unmeasured_searches.insert(plan.unmeasured_searches.end(),
                                      kCandidatesPerPhrase * phrases.size(), market->country);
    }
    plan.ai_calls = saturated_u32(std::size_t{kRequestsPerMarketLocale} * targets.size());
    plan.parallel = 1;
    return plan;
  }

  std::vector<optimizer::LocaleTarget> resolved;
  for (const std::string& locale : targets) {
    if (auto target = optimizer::locale_target(store, locale))
      resolved.push_back(std::move(*target));
  }
  // The set keeps each (country, phrase) once, in order of country then phrase, so two targets
  // sharing a country search each phrase there once.
  std::set<std::pair<std::string, std::string>> pairs;
  for (const optimizer::LocaleTarget& target : resolved) {
    for (const std::string& phrase : phrases) pairs.emplace(target.country, phrase);
    // Each non-English target also searches one local phrase per core phrase, with no merging
    // across targets.
    if (!target.english)
      plan.unmeasured_searches.insert(plan.unmeasured_searches.end(), phrases.size(),
                                      target.country);
  }
  for (const auto& [country, phrase] : pairs) plan.measured_pairs.push_back({country, phrase});
  // Counted before `resolved` is moved into the grouping.
  const std::size_t writes = resolved.size();
  const auto batches = optimizer::group_locale_targets(std::move(resolved));
  // One translation for each batch holding any non-English target. For example, 3 targets in 2
  // batches, one of them all English, give 3 writes plus 1 translation, so 4 calls.
  const auto translations = std::ranges::count_if(batches, [](const auto& batch) {
    return std::ranges::any_of(
        batch, [](const optimizer::LocaleTarget& target) { return !target.english; });
  });
  plan.ai_calls = saturated_u32(writes + static_cast<std::size_t>(translations));
  plan.parallel = parallelism;
  return plan;
}

std::expected<LocalizeEstimateInputs, ApiError> localize_estimate_inputs(
    const Engine& engine, const storage::repos::Project& project, api::LocalizeScope scope) {
  const optimizer::OptimizerDoc doc = TRY(optimizer::load_optimizer_doc_locked(engine, project.id));
  LocalizeEstimateInputs inputs;
  inputs.core_phrases = doc.state.core_phrases;
  // The placeholder keeps the plan counting searches before any core phrase is chosen.
  if (inputs.core_phrases.empty()) inputs.core_phrases.emplace_back("core phrase");
  inputs.targets = TRY(optimizer::resolve_localize_locales(
      engine, project.id, project.store, optimizer::main_locale_or_default(doc.state), std::nullopt,
      scope == api::LocalizeScope::All));
  const auto listings = TRY(with_db(engine.db(), [&](storage::Connection& conn) {
    return storage::repos::list_listings(conn, project.id);
  }));
  // Both sides are lowercased, so a target such as "de-DE" matches a stored "de-de" listing.
  std::set<std::string> stored;
  for (const storage::repos::ListingRow& row : listings)
    stored.insert(quor_core::ascii_lower(row.listing.locale));
  inputs.new_locales = saturated_u32(static_cast<std::size_t>(
      std::ranges::count_if(inputs.targets, [&stored](const std::string& locale) {
        return !stored.contains(quor_core::ascii_lower(locale));
      })));
  return inputs;
}

std::expected<MarketChecks, ApiError> estimate_market_checks(
    const Engine& engine, quor_core::Store store,
    std::span<const storage::repos::MarketPhrase> measured,
    std::span<const std::string> unmeasured) {
  const bool play = store == quor_core::Store::Google;
  const double share = detail_cache_share(engine, store);
  EstimateTally tally;
  // Every stored page of the estimate from one read transaction.
  const PairsEstimate pairs = TRY(read_db(engine.db(), [&](storage::Connection& conn) {
    return estimate_pairs(engine, conn, tally, store, measured, false, share);
  }));
  // Starts from the known searches' request count. Each unmeasured search then adds a flat
  // kAppStoreSearchRequests on the App Store, or a per-language estimate on Google Play.
  double total = pairs.requests;
  for (const std::string& code : unmeasured) {
    if (!play) {
      total += kAppStoreSearchRequests;
      continue;
    }
    // Only Google Play parses the code, so there an unknown code fails the whole estimate; on the
    // App Store it is only counted.
    const quor_core::MarketInfo* market = TRY(parse_market_arg(store, code));
    total += estimate_unsearched_play_search(tally, market->search_language, share);
  }
  // Both counts pass through clamped_seconds for its clamping alone; total is first rounded to the
  // nearest request.
  return MarketChecks{.cached = clamped_seconds(static_cast<double>(pairs.cached)),
                      .requests = clamped_seconds(std::round(total))};
}

std::uint32_t localize_eta_seconds(api::LocalizeScope scope, std::uint32_t requests,
                                   std::chrono::duration<double> interval, std::uint32_t ai_calls,
                                   std::uint32_t parallel) {
  // A parallel of 0 counts as 1; for example, 5 calls 2 at a time give 50 s of AI time.
  const double ai_time = ai_calls * kAiRequestSeconds / std::max<std::uint32_t>(parallel, 1);
  const double store_time = requests * interval.count();
  double wall = ai_time + store_time;
  if (scope == api::LocalizeScope::All)
    wall = std::isnan(store_time) ? ai_time : std::max(store_time, ai_time);
  // Rounds up, so 50.2 s becomes 51.
  return clamped_seconds(std::ceil(wall));
}

std::expected<JsonText, ApiError> get_localize_estimate(const Engine& engine,
                                                        std::string_view project_id,
                                                        api::LocalizeScope scope) {
  const storage::repos::Project project = TRY(load_project_arg(engine, project_id));
  const LocalizeEstimateInputs inputs = TRY(localize_estimate_inputs(engine, project, scope));
  // The AI pool's capacity, never below 1.
  const std::uint32_t parallelism = std::max(1u, engine.ai_pool()->stats().capacity);
  const LocalizePlan plan =
      estimate_localize_run(project.store, inputs.targets, inputs.core_phrases, scope, parallelism);
  const MarketChecks checks = TRY(
      estimate_market_checks(engine, project.store, plan.measured_pairs, plan.unmeasured_searches));

  const api::LocalizeEstimate estimate{
      .project_id = project.id,
      .scope = scope,
      .locales = saturated_sum(inputs.targets.size(), 0),
      .new_locales = inputs.new_locales,
      .ai_calls = plan.ai_calls,
      .phrases = saturated_sum(plan.measured_pairs.size(), plan.unmeasured_searches.size()),
      .cached = checks.cached,
      .requests = checks.requests,
      .eta_seconds = localize_eta_seconds(scope, checks.requests,
                                          estimate_request_interval(engine, project.store),
                                          plan.ai_calls, plan.parallel),
      .parallel = plan.parallel};
  return JsonText{api::to_value(estimate).dump()};
}

}  // namespace engine::views
