/*
 * Produces one locale's draft in a fixed order. It measures the local candidate phrases in the
 * target market and picks the winners for each core phrase from those measurements. The AI then
 * writes the listing from the main listing and the winners, and the draft is built from its
 * answer. Drafts the AI returns are checked by the listing lint for the target locale. A
 * measurement or AI failure ends the step with no draft.
 */
#include "engine/workflows/optimizer/localize_locale_step.h"

#include <utility>

#include "ai/call_scope.h"
#include "ai/tasks/listing_draft.h"
#include "ai/tasks/locale_pick.h"
#include "ai/tasks/localize_write.h"
#include "engine/ai/prompt_context.h"
#include "engine/workflows/measure_phrases.h"
#include "engine/workflows/optimizer/lint_listing.h"
#include "quor-core/text/utf8.h"
#include "quor-core/try.h"

namespace engine::workflows::optimizer {

std::expected<LocaleDraft, ApiError> localize_locale_step(const Engine& engine,
                                                          const ThrottlePauser& job,
                                                          const ai::AiRunner& runner,
                                                          const LocaleStepInput& input) {
  const ai::prompt::PromptContext context = prompt_context_for_project(input.project);
  const std::vector<std::string> phrases = ai::tasks::locale_phrases_to_measure(input.sets);
  // A failed measurement returns here, before any AI request is sent.
  const std::vector<ai::prompt::PhraseMetric> measurements = TRY(measure_phrases(
      engine, job, input.project, input.market.country, phrases, input.stored_pages_only));
  ai::tasks::LocalePicks picks =
      ai::tasks::pick_locale_candidates(input.sets, measurements, input.market.english_search);

  const ai::tasks::LocalizeWriteRequest request{.source_locale = input.main_locale,
                                                .target_locale = input.target_locale,
                                                .market = input.label_market,
                                                .main = input.main,
                                                .winners = std::move(picks.winners),
                                                .brand = input.brand};
  // The job's stop token scopes the AI call. The lint copies the locale, but it holds a reference
  // to the bundle's generic words, which must outlive the call.
  auto answer = ai::tasks::localize_write_task(
      runner, context, request, ai::AiCallScope(job.stop_token()),
      lint_locale_listing(input.target_locale, engine.asset_bundle()->generic_words));
  if (!answer) return std::unexpected(ApiError::from_ai(answer.error()));

  LocaleDraft draft;
  draft.locale = input.target_locale;
  draft.market = input.market.country;
  // The listing is rebuilt from the AI's draft for the target locale and the project's store.
  draft.listing =
      ai::tasks::build_locale_listing(input.target_locale, input.project.store, answer->draft);
  draft.candidates = std::move(picks.candidates);
  draft.status = LocaleStatus::Ready;
  // Notes that are blank after trimming are dropped, leaving draft.notes as default-constructed.
  // Non-blank notes are kept untrimmed.
  if (!quor_core::utf8::trim_white_space(answer->notes).empty())
    draft.notes = std::move(answer->notes);
  return draft;
}

}  // namespace engine::workflows::optimizer
