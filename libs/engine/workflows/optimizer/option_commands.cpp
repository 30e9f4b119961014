/*
 * Scores listings against the phrases the start run measured and applies the user's option edits
 * to the optimizer document. option_phrase_metrics turns a listing's keyword coverage into one row
 * per measured phrase plus totals. score_listing_option runs that on both the candidate and the
 * current listing, so each option carries its change against the current one, and it draws the
 * option's number from the document's counter. The add, update, remove and choose commands each
 * run one editing transaction over the document and find options by id. Update and choose mark the
 * locale drafts stale when the chosen option or its core phrases change.
 */
#include "engine/workflows/optimizer/option_commands.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/base/args.h"
#include "engine/core/db_reads.h"
#include "engine/workflows/optimizer/doc_edit.h"
#include "engine/workflows/optimizer/lint_listing.h"
#include "quor-core/metrics/coverage.h"
#include "quor-core/text/phrase.h"

namespace engine::workflows::optimizer {
namespace {

// The upper bound the choose command accepts; the lower bound is one phrase, and the error text
// names both.
constexpr std::size_t kMaxCorePhrases = 4;

// static_cast converts by underlying value, so CoverageField's enumerators must carry the same
// values as ListingField's; an absent field gives None.
CoverageField coverage_field_of(const std::optional<quor_core::ListingField>& field) {
  return field ? static_cast<CoverageField>(*field) : CoverageField::None;
}

// The listing of an own option goes out in the main locale, whatever
// locale the caller sent.
quor_core::Listing in_main_locale(const OptimizerState& state, quor_core::Listing listing) {
  listing.locale = main_locale_or_default(state);
  return listing;
}

// Returns a pointer into state.options, valid only until that vector changes size; null when no
// option has the id.
ListingOption* find_option(OptimizerState& state, std::string_view option_id) {
  const auto found = std::ranges::find(state.options, option_id, &ListingOption::id);
  return found == state.options.end() ? nullptr : &*found;
}

// Flags every draft whatever its status, so each one is redone against the new choice.
void mark_drafts_stale(OptimizerState& state) {
  for (LocaleDraft& draft : state.locales) draft.stale = true;
}

// Phrases that normalise to empty are dropped before counting: ["", "Photo editor"] passes as one
// phrase, while only blank ones, or five non-blank ones, fail.
std::expected<std::vector<std::string>, ApiError> normalized_core_phrases(
    std::span<const std::string> core_phrases) {
  std::vector<std::string> phrases;
  for (const std::string& phrase : core_phrases) {
    std::string normalized = quor_core::normalize_phrase(phrase);
    if (!normalized.empty()) phrases.push_back(std::move(normalized));
  }
  if (phrases.empty() || phrases.size() > kMaxCorePhrases) {
    return std::unexpected(ApiError::invalid_input("pick between 1 and 4 core phrases"));
  }
  return phrases;
}

}  // namespace

OptionMetrics option_phrase_metrics(quor_core::Store store, const quor_core::Listing& listing,
                                    std::span<const PhraseMetric> measured) {
  // Coverage is computed only over phrases with both a volume and a difficulty, since
  // keyword_coverage is given both numbers for each phrase.
  std::vector<quor_core::CoveragePhrase> measurable;
  for (const PhraseMetric& metric : measured) {
    if (metric.volume && metric.difficulty)
      measurable.push_back({metric.phrase, *metric.volume, *metric.difficulty});
  }
  const quor_core::CoverageReport report = quor_core::keyword_coverage(store, listing, measurable);

  OptionMetrics metrics;
  // Walks the full measured list rather than the report, so every measured phrase gets a row in
  // measured order; a phrase absent from the report, as an unmeasurable one is, shows as covered
  // by None.
  for (const PhraseMetric& metric : measured) {
    const auto entry =
        std::ranges::find(report.phrases, metric.phrase, &quor_core::PhraseCoverage::phrase);
    metrics.phrases.push_back(
        {metric.phrase, metric.volume, metric.difficulty, metric.popularity, metric.rank,
         entry == report.phrases.end() ? CoverageField::None : coverage_field_of(entry->field)});
  }
  // A report without a mean difficulty gives 0.
  metrics.reach = report.total;
  metrics.difficulty = report.mean_difficulty.value_or(0);
  return metrics;
}

ListingOption score_listing_option(OptimizerDoc& doc, const quor_core::GenericWords& generic,
                                   quor_core::Listing listing, std::optional<std::string> label,
                                   std::string rationale, bool custom) {
  const quor_core::Store store = doc.state.store;
  // The current listing is rescored on every call against the same measured phrases as the
  // candidate, so the deltas below compare like with like.
  const OptionMetrics current = option_phrase_metrics(store, doc.state.current, doc.measured);
  OptionMetrics scored = option_phrase_metrics(store, listing, doc.measured);
  // A counter of 0, from a document read without the key, is taken as 1; the counter then
  // advances, e.g. 0 or 1 yields "opt-1" and leaves 2.
  const std::uint32_t number = doc.next_option == 0 ? 1 : doc.next_option;
  doc.next_option = number + 1;

  ListingOption option;
  option.id = fmt::format("opt-{}", number);
  option.label = label ? *std::move(label) : fmt::format("Option {}", number);
  option.custom = custom;
  // Linted before the listing is moved into the option.
  option.problems = lint_listing(store, listing, generic);
  option.listing = std::move(listing);
  option.reach = scored.reach;
  option.difficulty = scored.difficulty;
  // Deltas are taken between rounded figures: a reach of 12.4 against a current 10.6 gives 12 - 11
  // = 1, not 1.8.
  option.reach_delta = std::round(scored.reach) - std::round(current.reach);
  option.difficulty_delta = std::round(scored.difficulty) - std::round(current.difficulty);
  option.rationale = std::move(rationale);
  option.phrases = std::move(scored.phrases);
  return option;
}

std::expected<std::int64_t, ApiError> optimizer_option_add(
    const Engine& engine, std::string_view project_id, const quor_core::Listing& listing,
    const std::optional<std::string>& label) {
  // The project is loaded before the transaction so its main market is known; a failure here
  // leaves the document untouched.
  const storage::repos::Project project = TRY(load_project_arg(engine, project_id));
  const quor_core::MarketInfo* home = quor_core::find_market(project.store, project.main_country);
  return edit_optimizer_doc_arg(
      engine, project_id, [&](OptimizerDoc& doc) -> std::expected<void, ApiError> {
        OptimizerState& state = doc.state;
        // An option added before any run settles the main locale: the
        // listing of the project's main market, where a publish then writes
        // it (a British app's own listing is en-GB, not en-US).
        if (!state.main_locale && home) {
          state.main_locale = quor_core::market_main_locale(*home);
          state.main_market = home->country;
        }
        // main_locale must be settled before in_main_locale runs, or the listing would be stamped
        // with the en-US default; with no known home market it still is.
        state.options.push_back(score_listing_option(doc, engine.asset_bundle()->generic_words,
                                                     in_main_locale(state, listing), label,
                                                     "Custom option", /*custom=*/true));
        // Only an idle optimizer advances; one at options, chosen or any later step keeps its
        // step.
        if (state.step == OptimizerStep::Idle) state.step = OptimizerStep::Options;
        return {};
      });
}

std::expected<std::int64_t, ApiError> optimizer_option_update(const Engine& engine,
                                                              std::string_view project_id,
                                                              std::string_view option_id,
                                                              const quor_core::Listing& listing) {
  return edit_optimizer_doc_arg(
      engine, project_id, [&](OptimizerDoc& doc) -> std::expected<void, ApiError> {
        OptimizerState& state = doc.state;
        // The pointer stays valid through scoring, because score_listing_option changes only the
        // counter and never resizes options.
        ListingOption* option = find_option(state, option_id);
        if (!option) return std::unexpected(ApiError::not_found("option", option_id));
        // Rescoring is not a new option: the counter stays where it was.
        const std::uint32_t counter = doc.next_option;
        ListingOption scored = score_listing_option(doc, engine.asset_bundle()->generic_words,
                                                    in_main_locale(state, listing), option->label,
                                                    option->rationale, option->custom);
        doc.next_option = counter;
        // The old id and recommended flag carry over, so a choice naming this id still finds the
        // rescored option.
        scored.id = std::move(option->id);
        scored.recommended = option->recommended;
        *option = std::move(scored);
        // Only rescoring the chosen option stales the drafts and the state; rescoring any other
        // option leaves both flags as they were.
        if (state.chosen_option_id == option_id) {
          mark_drafts_stale(state);
          state.stale = true;
        }
        return {};
      });
}

std::expected<std::int64_t, ApiError> optimizer_option_remove(const Engine& engine,
                                                              std::string_view project_id,
                                                              std::string_view option_id) {
  return edit_optimizer_doc_arg(
      engine, project_id, [&](OptimizerDoc& doc) -> std::expected<void, ApiError> {
        OptimizerState& state = doc.state;
        // An unknown id removes nothing and still succeeds.
        std::erase_if(state.options,
                      [&](const ListingOption& option) { return option.id == option_id; });
        // Removing any option other than the chosen one leaves the choice and the step as they
        // were.
        if (state.chosen_option_id == option_id) {
          state.chosen_option_id.reset();
          state.step = OptimizerStep::Options;
        }
        return {};
      });
}

std::expected<std::int64_t, ApiError> optimizer_choose(const Engine& engine,
                                                       std::string_view project_id,
                                                       std::string_view option_id,
                                                       std::span<const std::string> core_phrases) {
  // The id and the phrases are checked before any database access, so bad input fails without a
  // transaction; the result is this parsed id.
  const std::int64_t id = TRY(parse_id_arg("project", project_id));
  std::vector<std::string> phrases = TRY(normalized_core_phrases(core_phrases));
  TRY(change_optimizer_doc(engine, id, [&](OptimizerDoc& doc) -> std::expected<void, ApiError> {
    OptimizerState& state = doc.state;
    if (!find_option(state, option_id))
      return std::unexpected(ApiError::not_found("option", option_id));
    // Unchanged only for the same option with the same phrases in the same order: ["a","b"]
    // against a stored ["b","a"] counts as a change and stales the drafts.
    const bool unchanged = state.chosen_option_id == option_id && state.core_phrases == phrases;
    state.chosen_option_id = std::string(option_id);
    state.core_phrases = phrases;
    // The step is set to Chosen even when nothing changed; only the drafts' staleness depends on
    // unchanged.
    state.step = OptimizerStep::Chosen;
    if (!unchanged) mark_drafts_stale(state);
    return {};
  }));
  return id;
}

}  // namespace engine::workflows::optimizer
