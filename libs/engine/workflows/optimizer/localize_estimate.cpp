/*
 * Counts the searches and AI requests a localisation run would make, without running anything.
 * estimate_localize_run works only from the targets and core phrases it is given.
 * localize_estimate_inputs gathers those from the project's document, the run's own locale
 * resolution, and the project's stored listings.
 */
#include "engine/workflows/optimizer/localize_estimate.h"

#include <algorithm>
#include <limits>
#include <set>
#include <utility>

#include "engine/base/db_call.h"
#include "engine/workflows/optimizer/doc_edit.h"
#include "engine/workflows/optimizer/localize_plan.h"
#include "quor-core/text/ascii.h"
#include "quor-core/text/phrase.h"
#include "quor-core/try.h"
#include "storage/repos/listings.h"

namespace engine::workflows::optimizer {
namespace {

constexpr std::size_t kCandidatesPerPhrase = 3;
constexpr std::uint32_t kRequestsPerMarketLocale = 2;

// Clamps an oversized count to the largest uint32 rather than letting it wrap.
std::uint32_t saturated(std::size_t count) {
  return static_cast<std::uint32_t>(
      std::min<std::size_t>(count, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

LocalizePlan estimate_localize_run(quor_core::Store store, std::span<const std::string> targets,
                                   std::span<const std::string> core_phrases, LocalizeScope scope,
                                   std::uint32_t parallelism) {
  // Normalising first makes phrases that are equal after normalisation collapse into one measured
  // pair per market in the All scope.
  std::vector<std::string> phrases;
  for (const std::string& phrase : core_phrases)
    phrases.push_back(quor_core::normalize_phrase(phrase));
  LocalizePlan plan;
  if (scope == LocalizeScope::Markets) {
    for (const std::string& locale : targets) {
      const quor_core::MarketInfo* market = quor_core::find_store_locale(store, locale);
      // An unknown locale adds no searches, but it still counts in ai_calls, which uses every
      // target. With three targets (one unknown) and two phrases, that gives 2×3×2 = 12 searches
      // and 3×2 = 6 calls.
      if (market == nullptr) continue;
      plan.unmeasured_searches.insert(plan.unmeasured_searches.end(),
                                      kCandidatesPerPhrase * phrases.size(), market->country);
    }
    plan.ai_calls = saturated(std::size_t{kRequestsPerMarketLocale} * targets.size());
    plan.parallel = 1;
    return plan;
  }

  std::vector<LocaleTarget> resolved;
  for (const std::string& locale : targets) {
    // Locales that locale_target cannot resolve are dropped, so they count neither searches nor
    // writes.
    if (auto target = locale_target(store, locale)) resolved.push_back(std::move(*target));
  }
  // The set counts each (country, phrase) once even when two targets share a country. Its ordering
  // by country, then phrase, gives measured_pairs its documented order.
  std::set<std::pair<std::string, std::string>> pairs;
  for (const LocaleTarget& target : resolved) {
    for (const std::string& phrase : phrases) pairs.emplace(target.country, phrase);
    // English targets search the core phrases themselves, so they add no searches for phrases
    // still to be found.
    if (!target.english)
      plan.unmeasured_searches.insert(plan.unmeasured_searches.end(), phrases.size(),
                                      target.country);
  }
  for (const auto& [country, phrase] : pairs) plan.measured_pairs.push_back({country, phrase});
  // The writes are counted before `resolved` is moved into group_locale_targets.
  const std::size_t writes = resolved.size();
  const auto batches = group_locale_targets(std::move(resolved));
  // A batch counts one translation when any of its targets is non-English.
  const auto translations = std::ranges::count_if(batches, [](const auto& batch) {
    return std::ranges::any_of(batch, [](const LocaleTarget& target) { return !target.english; });
  });
  // For example, three resolved targets in two batches, only one of them holding a non-English
  // target, give 3 + 1 = 4 calls.
  plan.ai_calls = saturated(writes + static_cast<std::size_t>(translations));
  plan.parallel = parallelism;
  return plan;
}

std::expected<LocalizeEstimateInputs, ApiError> localize_estimate_inputs(
    const Engine& engine, const storage::repos::Project& project, LocalizeScope scope) {
  const OptimizerDoc doc = TRY(load_optimizer_doc_locked(engine, project.id));
  LocalizeEstimateInputs inputs;
  inputs.core_phrases = doc.state.core_phrases;
  // An empty list would zero every per-phrase count, so one phrase is counted instead.
  if (inputs.core_phrases.empty()) inputs.core_phrases.emplace_back("core phrase");
  inputs.targets = TRY(resolve_localize_locales(engine, project.id, project.store,
                                                main_locale_or_default(doc.state), std::nullopt,
                                                scope == LocalizeScope::All));
  const auto listings = TRY(with_db(engine.db(), [&](storage::Connection& conn) {
    return storage::repos::list_listings(conn, project.id);
  }));
  // Stored locales are lowered, so a target "EN-us" counts as stored when "en-US" is.
  std::set<std::string> stored;
  for (const storage::repos::ListingRow& row : listings)
    stored.insert(quor_core::ascii_lower(row.listing.locale));
  // Each target without a stored listing counts once, including repeated targets.
  inputs.new_locales = saturated(static_cast<std::size_t>(
      std::ranges::count_if(inputs.targets, [&stored](const std::string& locale) {
        return !stored.contains(quor_core::ascii_lower(locale));
      })));
  return inputs;
}

}  // namespace engine::workflows::optimizer
