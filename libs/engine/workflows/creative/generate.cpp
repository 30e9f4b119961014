/*
 * Runs the creative generation job. It settles how many captions to ask the AI for and whether to
 * ask for an event, and builds the request from the project's optimizer document and main market.
 * The AI's answer is then merged into the stored draft. generate_creative loads the draft first so
 * that its caption count can serve as the default, and after storing the merged draft it announces
 * the project as changed. check_creative_selection refuses a selection that asks for nothing.
 */
#include "engine/workflows/creative/generate.h"

#include <algorithm>

#include "ai/call_scope.h"
#include "engine/ai/ai_runner.h"
#include "engine/ai/prompt_context.h"
#include "engine/base/args.h"
#include "engine/workflows/creative/draft.h"
#include "engine/workflows/optimizer/copy_targets.h"
#include "engine/workflows/optimizer/doc_edit.h"
#include "engine/workflows/optimizer/listing_context.h"
#include "quor-core/text/utf8.h"

namespace engine::workflows::creative {

namespace {

constexpr std::size_t kDefaultCaptions = 5;

}  // namespace

std::expected<void, ApiError> check_creative_selection(std::optional<std::uint32_t> captions,
                                                       std::optional<bool> event) {
  // Only an explicit zero captions together with an explicit false event is refused. An unset
  // value passes, because nullopt compares unequal to both 0 and false.
  if (captions == 0u && event == false)
    return std::unexpected(ApiError::invalid_input("Choose captions, the event, or both."));
  return {};
}

std::expected<void, ApiError> generate_creative(const jobs::JobCtx& ctx, const AssetBundle& bundle,
                                                const storage::repos::Project& project,
                                                const jobs::task::Creative& task) {
  const Engine& engine = ctx.engine();
  const ai::AiRunner runner = TRY(build_ai_runner(engine, bundle, task.ai));
  CreativeDraft draft = TRY(load_creative_draft(engine, project.id));
  const CreativeLimits limits = ai::tasks::creative_limits(project.store);
  // With no count in the job, a draft holding 3 captions asks for 3 and an empty draft asks for 5.
  // The count is then capped by the store, so asking for 5 under a limit of 3 gives 3.
  const std::size_t asked =
      task.captions ? *task.captions
                    : (draft.captions.empty() ? kDefaultCaptions : draft.captions.size());
  const ai::tasks::CreativeWants wants{.captions = std::min(asked, limits.captions),
                                       .event = task.event.value_or(true)};

  const optimizer::OptimizerDoc doc = TRY(optimizer::load_optimizer_doc_locked(engine, project.id));
  // The market is the optimizer state's main market, else the project's main country. A market
  // that cannot be parsed fails the job through TRY.
  const quor_core::MarketInfo* market =
      TRY(parse_market_arg(project.store, doc.state.main_market.value_or(project.main_country)));
  // The locale is the state's main locale, else the market's first listing locale, else its search
  // language.
  std::string locale;
  if (doc.state.main_locale) {
    locale = *doc.state.main_locale;
  } else if (!market->listing_locales.empty()) {
    locale = market->listing_locales.front();
  } else {
    locale = market->search_language;
  }
  TRY(ctx.report_progress(0, 1, "Writing captions and event copy"));

  ai::tasks::CreativeCopy copy;
  // The AI is called only if something is wanted; a store limit of zero captions with the event
  // off leaves copy default-built.
  if (wants.captions != 0 || wants.event) {
    const ai::tasks::CreativeRequest request{
        .wants = wants,
        .locale = std::move(locale),
        .country = market->country,
        .listing = optimizer::listing_context_lines(doc),
        .targets = optimizer::copy_target_phrases(doc.state.copy.target_phrases,
                                                  doc.state.core_phrases, doc.measured),
        .directions = task.directions};
    auto written = ai::tasks::write_creative_copy(
        runner, ai::AiCallScope(ctx.stop_token()),
        prompt_context_for_project(project).with_directions(std::nullopt), request);
    if (!written) return std::unexpected(ApiError::from_ai(written.error()));
    copy = std::move(*written);
  }

  // Asked-for captions replace the whole saved list with the AI's, whatever count it returned.
  if (wants.captions != 0) draft.captions = std::move(copy.captions);
  if (wants.event) {
    draft.event = {.name = std::move(copy.event.name),
                   .short_description = std::move(copy.event.short_description),
                   .long_description = std::move(copy.event.long_description)};
  }
  // The rationale is replaced in every run; one that is blank after trimming is stored as no
  // rationale.
  draft.rationale = quor_core::utf8::trim_white_space(copy.rationale).empty()
                        ? std::nullopt
                        : std::optional<std::string>(std::move(copy.rationale));
  TRY(store_creative_draft(engine, project.id, std::move(draft)));
  const std::int64_t changed[] = {project.id};
  // The change is announced only after the draft was stored successfully.
  emit_projects_changed(engine, changed);
  return ctx.report_progress(1, 1, std::nullopt);
}

}  // namespace engine::workflows::creative
