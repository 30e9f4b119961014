/*
 * Runs the optimizer's start job and its follow-up for more options. optimizer_start resolves the
 * market of the requested locale, reads the current listing and resets the document. It then
 * measures the project's tracked phrases, asks the AI to scout more, measures those, saves the
 * merged metrics and composes options. compose_listing_options builds its AI input from the saved
 * document and, once the AI answers, adds scored options to the latest document in a second
 * transaction; optimizer_more calls it alone. Progress runs over three steps for a start and one
 * for more.
 */
#include "engine/workflows/optimizer/start_run.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "ai/call_scope.h"
#include "ai/tasks/compose.h"
#include "ai/tasks/listing_draft.h"
#include "ai/tasks/optimizer_inputs.h"
#include "ai/tasks/scout.h"
#include "engine/ai/ai_runner.h"
#include "engine/ai/prompt_context.h"
#include "engine/base/args.h"
#include "engine/core/db_reads.h"
#include "engine/workflows/measure_phrases.h"
#include "engine/workflows/optimizer/doc_edit.h"
#include "engine/workflows/optimizer/lint_listing.h"
#include "engine/workflows/optimizer/option_commands.h"
#include "engine/workflows/optimizer_locale.h"
#include "quor-core/try.h"

namespace engine::workflows::optimizer {
namespace {

// The start's progress steps: measuring, scouting, composing.
constexpr std::uint32_t kStartSteps = 3;
// Caps on the tracked phrases taken for the market, the phrases the scout is asked for, and the
// options the first compose requests.
constexpr std::size_t kMaxTrackedPhrases = 30;
constexpr std::uint64_t kScoutPhrases = 15;
constexpr std::uint32_t kStartOptions = 3;

// The stored listing in exactly the locale, else the main market's listing
// when it is kept in the test market's primary locale, else none; always
// under the locale asked for.
std::expected<quor_core::Listing, ApiError> current_listing(const Engine& engine,
                                                            const storage::repos::Project& project,
                                                            const std::string& locale,
                                                            const quor_core::MarketInfo& market) {
  std::optional<quor_core::Listing> listing = TRY(read_stored_listing(engine, project.id, locale));
  if (!listing) {
    listing = ai::tasks::keep_listing_in_primary_locale(
        TRY(load_market_listing(engine, project.id, project.store, project.main_country)), market);
  }
  // With neither source an empty listing is used, so a missing listing never fails a start; the
  // locale is stamped over whatever was found.
  quor_core::Listing current = listing.value_or(quor_core::Listing{});
  current.locale = locale;
  return current;
}

std::expected<std::vector<std::string>, ApiError> tracked_phrases(const Engine& engine,
                                                                  std::int64_t project_id,
                                                                  const std::string& country) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (storage::repos::MarketPhrase& pair : TRY(list_project_market_phrases(engine, project_id)))
    pairs.emplace_back(std::move(pair.country), std::move(pair.phrase));
  return ai::tasks::take_values_for_key(std::move(pairs), country, kMaxTrackedPhrases);
}

std::vector<PhraseMetric> merged_metrics(std::vector<PhraseMetric> tracked,
                                         std::vector<PhraseMetric> scouted) {
  // Tracked metrics win: a scouted phrase is added only when its text is not yet present, and
  // since added ones join tracked, a repeat within the scouted list is dropped too: tracked [a, b]
  // and scouted [b, c, c] give [a, b, c].
  for (PhraseMetric& metric : scouted) {
    const bool known = std::ranges::any_of(
        tracked, [&](const PhraseMetric& kept) { return kept.phrase == metric.phrase; });
    if (!known) tracked.push_back(std::move(metric));
  }
  return tracked;
}

}  // namespace

std::expected<void, ApiError> compose_listing_options(
    const jobs::JobCtx& ctx, const ai::AiRunner& runner, const storage::repos::Project& project,
    std::uint32_t count, const std::optional<std::string>& directions) {
  const Engine& engine = ctx.engine();
  // The AI input comes from this snapshot; the document may change while the AI runs, so the
  // results are applied afterwards to the latest document, not to this one.
  const OptimizerDoc doc = TRY(load_optimizer_doc_locked(engine, project.id));
  // Without a main locale no start has run, so there are no measured phrases to compose from.
  if (!doc.state.main_locale)
    return std::unexpected(ApiError(ErrorCode::InvalidInput, "start the optimizer first"));
  const std::string& main_locale = *doc.state.main_locale;
  // The stored main market is preferred; the project's main country is only a fallback.
  const quor_core::MarketInfo* market =
      TRY(parse_market_arg(project.store, doc.state.main_market.value_or(project.main_country)));

  // count is raised to at least 1, so a request for 0 options still composes one.
  const ai::tasks::ComposeInput input{
      .locale = main_locale,
      .country = market->country,
      .listing = ai::prompt::ListingFieldTexts::from_listing(doc.state.current),
      .metrics = doc.measured,
      .brand = doc.brand_terms,
      .count = std::max<std::uint32_t>(count, 1)};
  auto composed = ai::tasks::compose_options(
      runner, ai::AiCallScope(ctx.stop_token()),
      prompt_context_for_project(project).with_directions(directions), input,
      lint_locale_listing(main_locale, engine.asset_bundle()->generic_words));
  if (!composed) return std::unexpected(ApiError::from_ai(composed.error()));

  return change_optimizer_doc(
      engine, project.id, [&](OptimizerDoc& latest) -> std::expected<void, ApiError> {
        // A recommendation is made only when no existing option holds one, so composing more never
        // adds a second recommended option.
        const bool has_pick = std::ranges::any_of(
            latest.state.options, [](const ListingOption& option) { return option.recommended; });
        for (std::size_t k = 0; k < composed->options.size(); ++k) {
          const ai::tasks::ListingOption& answer = composed->options[k];
          // Scoring against latest uses its counter, measured phrases and current listing, so
          // option numbers continue after any options added meanwhile.
          ListingOption option = score_listing_option(
              latest, engine.asset_bundle()->generic_words,
              ai::tasks::build_locale_listing(main_locale, project.store, answer.draft),
              std::nullopt, answer.summary, false);
          option.recommended = !has_pick && k == composed->recommended;
          latest.state.options.push_back(std::move(option));
        }
        latest.state.rationale = composed->rationale;
        // The step returns to options whatever it was, and the AI's rationale replaces the stored
        // one.
        latest.state.step = OptimizerStep::Options;
        return {};
      });
}

std::expected<void, ApiError> optimizer_start(const jobs::JobCtx& ctx, const AssetBundle& bundle,
                                              const storage::repos::Project& project,
                                              const jobs::task::OptimizerStart& task) {
  const Engine& engine = ctx.engine();
  // The runner is built before anything is reset, so a bad AI setting fails with the document
  // untouched.
  const ai::AiRunner runner = TRY(build_ai_runner(engine, bundle, task.ai));
  // The market comes from the requested locale when the store knows it, else from the project's
  // main country; require_market_for_locale must then accept it for that locale or the start
  // fails.
  const quor_core::MarketInfo* home = quor_core::find_store_locale(project.store, task.locale);
  const quor_core::MarketInfo market = TRY(require_market_for_locale(
      home ? home : quor_core::find_market(project.store, project.main_country), task.locale));
  // The current listing is read before the reset, which then stores it as the document's current
  // listing.
  const quor_core::Listing current = TRY(current_listing(engine, project, task.locale, market));
  TRY(reset_optimizer_doc_for_start(
      engine, project.id,
      {.store = project.store,
       .main_locale = task.locale,
       .main_market = market.country,
       .current = current,
       .brand_terms = ai::tasks::brand_from_app_name(
           project.name, project.kind == quor_core::ProjectKind::Mine)}));

  TRY(ctx.report_progress(0, kStartSteps, "Measuring tracked phrases"));
  const std::vector<std::string> tracked_list =
      TRY(tracked_phrases(engine, project.id, market.country));
  std::vector<PhraseMetric> tracked =
      TRY(measure_phrases(engine, ctx, project, market.country, tracked_list, false));

  TRY(ctx.report_progress(1, kStartSteps, "Scouting new phrases"));
  // The tracked phrases' metrics go into the scout's input alongside the current listing.
  const ai::tasks::ScoutInput scout{.locale = task.locale,
                                    .country = market.country,
                                    .listing = ai::prompt::ListingFieldTexts::from_listing(current),
                                    .measured = tracked,
                                    .count = kScoutPhrases};
  auto ideas = ai::tasks::scout_phrases(
      runner, ai::AiCallScope(ctx.stop_token()),
      prompt_context_for_project(project).with_directions(task.directions), scout);
  if (!ideas) return std::unexpected(ApiError::from_ai(ideas.error()));
  std::vector<std::string> scouted_list;
  for (const ai::tasks::PhraseIdea& idea : ideas->phrases) scouted_list.push_back(idea.phrase);
  std::vector<PhraseMetric> scouted =
      TRY(measure_phrases(engine, ctx, project, market.country, scouted_list, false));
  std::vector<PhraseMetric> measured = merged_metrics(std::move(tracked), std::move(scouted));
  // The merged metrics are saved before composing because compose_listing_options reads measured
  // from the stored document, not from this function.
  TRY(change_optimizer_doc(engine, project.id,
                           [&](OptimizerDoc& doc) -> std::expected<void, ApiError> {
                             doc.measured = std::move(measured);
                             return {};
                           }));

  TRY(ctx.report_progress(2, kStartSteps, "Composing options"));
  TRY(compose_listing_options(ctx, runner, project, kStartOptions, task.directions));
  return ctx.report_progress(kStartSteps, kStartSteps, std::nullopt);
}

std::expected<void, ApiError> optimizer_more(const jobs::JobCtx& ctx, const AssetBundle& bundle,
                                             const storage::repos::Project& project,
                                             const jobs::task::OptimizerMore& task) {
  // No AI setting is passed, unlike a start, which passes its task's.
  const ai::AiRunner runner = TRY(build_ai_runner(ctx.engine(), bundle, std::nullopt));
  TRY(ctx.report_progress(0, 1, "Composing options"));
  // task.count is passed as is; compose_listing_options raises 0 to 1.
  TRY(compose_listing_options(ctx, runner, project, task.count, task.directions));
  return ctx.report_progress(1, 1, std::nullopt);
}

}  // namespace engine::workflows::optimizer
