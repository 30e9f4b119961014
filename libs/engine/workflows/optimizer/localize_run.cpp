/*
 * Runs a localisation job end to end. It builds the AI runner, loads the source, resolves targets
 * (narrowed to the remaining ones on request), and marks the document localising with pending
 * drafts. On the markets path, each locale then gets its own candidate request and is written in
 * turn. With scope "all", targets are grouped into batches whose core phrases are translated in
 * one request per batch; batches run on worker threads up to the AI pool's capacity. Every outcome
 * goes through record_locale_outcome, and the run ends with finish_localize_run. RunStopPauser
 * gives the batches one stop that both the job's stop and the first failing batch can trigger.
 */
#include "engine/workflows/optimizer/localize_run.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <utility>
#include <vector>

#include "ai/call_scope.h"
#include "ai/tasks/localize_candidates.h"
#include "ai/tasks/localize_keywords.h"
#include "engine/ai/ai_runner.h"
#include "engine/ai/prompt_context.h"
#include "engine/workflows/optimizer/doc_edit.h"
#include "engine/workflows/optimizer/localize_locale_step.h"
#include "engine/workflows/optimizer/localize_plan.h"
#include "engine/workflows/optimizer_locale.h"
#include "quor-core/text/ascii.h"
#include "quor-core/text/phrase.h"
#include "quor-core/try.h"

namespace engine::workflows::optimizer {
namespace {

// What every locale of a run needs besides its own market.
struct LocalizeRun {
  // These reference members point at locals of optimizer_localize, which outlive every locale's
  // work. The prompt context is held by value.
  const Engine& engine;
  const storage::repos::Project& project;
  const ai::AiRunner& runner;
  const LocalizeSource& source;
  ai::prompt::PromptContext context;
};

// The job as a locale's store work and AI calls see it, with a stop of its
// own: the first batch that ends the run stops the batches still running.
class RunStopPauser final : public ThrottlePauser {
 public:
  explicit RunStopPauser(const jobs::JobCtx& job)
      : job_(job), forward_(job.stop_token(), StopRun{&stop_}) {}

  // AI calls and cancellation checks see this run-wide token, not the job's own.
  std::stop_token stop_token() const override { return stop_.get_token(); }
  // Throttle pauses and the throttle streak still go to the job, so throttling is shared with the
  // rest of the job.
  std::expected<void, ApiError> pause_for_throttle(const ApiError& throttled) const override {
    return job_.pause_for_throttle(throttled);
  }
  void reset_throttle_streak() const override { job_.reset_throttle_streak(); }
  // This stops only this run's source; the job's own stop token is left unset.
  void stop() { stop_.request_stop(); }

 private:
  struct StopRun {
    std::stop_source* source;
    void operator()() const { source->request_stop(); }
  };

  const jobs::JobCtx& job_;
  std::stop_source stop_;
  std::stop_callback<StopRun> forward_;
};

std::expected<LocaleDraft, ApiError> write_locale(const LocalizeRun& run, const ThrottlePauser& job,
                                                  const std::string& locale,
                                                  const quor_core::MarketInfo& market,
                                                  ai::prompt::MarketContext label,
                                                  std::vector<ai::tasks::CandidateSet> sets) {
  // Combines run-wide source texts and brand terms with the locale's market, label and candidate
  // sets. stored_pages_only keeps its default of false.
  const LocaleStepInput input{.project = run.project,
                              .target_locale = locale,
                              .market = market,
                              .label_market = std::move(label),
                              .main_locale = run.source.main_locale,
                              .main = run.source.main,
                              .brand = run.source.brand_terms,
                              .sets = std::move(sets)};
  return localize_locale_step(run.engine, job, run.runner, input);
}

// The markets path: candidates asked for the locale alone, then written.
std::expected<LocaleDraft, ApiError> localize_one_locale(const LocalizeRun& run,
                                                         const ThrottlePauser& job,
                                                         const std::string& locale) {
  const quor_core::MarketInfo market = TRY(
      require_market_for_locale(quor_core::find_store_locale(run.project.store, locale), locale));
  const ai::prompt::MarketContext label = ai::prompt::MarketContext::from_market(market);
  const ai::tasks::LocalizeCandidatesRequest request{.core_phrases = run.source.core_phrases,
                                                     .source_locale = run.source.main_locale,
                                                     .target_locale = locale,
                                                     .market = label};
  // The call scope carries the job's stop token, so a stop interrupts the candidate request. AI
  // errors are converted to ApiError below.
  auto sets = ai::tasks::suggest_locale_candidates(run.runner, run.context, request,
                                                   ai::AiCallScope(job.stop_token()));
  if (!sets) return std::unexpected(ApiError::from_ai(sets.error()));
  // The model's spelling is kept for the set's source only: the candidates
  // are measured, stored and shown as phrases.
  for (ai::tasks::CandidateSet& set : *sets) {
    // Only the candidates are normalized; set.source keeps the model's spelling.
    for (std::string& candidate : set.candidates)
      candidate = quor_core::normalize_phrase(candidate);
  }
  return write_locale(run, job, locale, market, label, std::move(*sets));
}

std::expected<void, ApiError> localize_markets(const LocalizeRun& run, LocalizeRunContext& state,
                                               const std::vector<std::string>& targets) {
  for (const std::string& locale : targets)
    TRY(record_locale_outcome(state, locale, localize_one_locale(run, state.job, locale)));
  return {};
}

// The locale's market as the translation and the writer are told of it:
// its country and the locale itself as the language.
ai::prompt::MarketContext batch_market(const LocaleTarget& target) {
  // The locale code itself serves as the language, so two locales of one country are distinguished
  // by it.
  return {.country = target.country, .language = target.locale, .english = target.english};
}

// Per core phrase: the batch's translation for the target's country, then
// the core phrase itself unless the translation is the same; a market the
// answer left out has the core phrase alone.
std::vector<ai::tasks::CandidateSet> translated_sets(
    const std::vector<std::string>& core_phrases,
    const std::vector<ai::tasks::LocalizedKeyword>& translations, const LocaleTarget& target) {
  std::vector<ai::tasks::CandidateSet> sets;
  for (const std::string& core : core_phrases) {
    const std::string own = quor_core::normalize_phrase(core);
    ai::tasks::CandidateSet& set = sets.emplace_back();
    set.source = core;
    const auto found =
        std::ranges::find_if(translations, [&](const ai::tasks::LocalizedKeyword& item) {
          // The keyword must match the core phrase exactly, while the country is compared ignoring
          // ASCII case. An empty phrase counts as no translation.
          return item.keyword == core &&
                 quor_core::equals_ignoring_ascii_case(item.country, target.country);
        });
    if (found != translations.end() && !found->phrase.empty()) {
      set.candidates.push_back(found->phrase);
      // The comparison is between the raw translation and the normalized core phrase. The core
      // phrase stays as a second candidate so both can be measured.
      if (found->phrase != own) set.candidates.push_back(own);
    } else {
      set.candidates.push_back(own);
    }
  }
  return sets;
}

std::expected<void, ApiError> run_locale_batch(const LocalizeRun& run, LocalizeRunContext& state,
                                               const ThrottlePauser& job,
                                               const std::vector<LocaleTarget>& batch) {
  ai::tasks::LocalizeKeywordsRequest request{
      .keywords = run.source.core_phrases, .markets = {}, .partial_after_repair = true};
  for (const LocaleTarget& target : batch) request.markets.push_back(batch_market(target));
  const auto translations = ai::tasks::localize_keywords_task(run.runner, run.context, request,
                                                              ai::AiCallScope(job.stop_token()));
  if (!translations) {
    const ApiError failure = ApiError::from_ai(translations.error());
    // A stop ends the batch without recording anything. Any other error is recorded for every
    // target of the batch, and the batch still counts as done, so other batches go on.
    if (failure.is(ErrorCode::Cancelled)) return std::unexpected(failure);
    for (const LocaleTarget& target : batch)
      TRY(record_locale_outcome(state, target.locale, std::unexpected(failure)));
    return {};
  }
  // Targets within a batch are written one after another from the shared translation answer.
  for (const LocaleTarget& target : batch) {
    auto draft = write_locale(run, job, target.locale, *target.market, batch_market(target),
                              translated_sets(run.source.core_phrases, *translations, target));
    TRY(record_locale_outcome(state, target.locale, std::move(draft)));
  }
  return {};
}

// Batches start in order, as many at once as the AI pool has slots; the
// first that fails ends the run and stops the others.
std::expected<void, ApiError> localize_all(const LocalizeRun& run, LocalizeRunContext& state,
                                           const std::vector<std::string>& targets) {
  std::vector<LocaleTarget> resolved;
  for (const std::string& locale : targets) {
    if (auto target = locale_target(run.project.store, locale)) {
      resolved.push_back(std::move(*target));
    } else {
      // Locales without a home market are recorded as failed with the same error the markets path
      // would give, and they never enter a batch.
      TRY(record_locale_outcome(
          state, locale, std::unexpected(require_market_for_locale(nullptr, locale).error())));
    }
  }
  const std::vector<std::vector<LocaleTarget>> batches = group_locale_targets(std::move(resolved));
  // When every target failed resolution there is nothing to run; the caller still reaches
  // finish_localize_run.
  if (batches.empty()) return {};

  // A capacity of 0 still yields one slot, so the calling thread always works.
  const std::size_t slots = std::max(1u, run.engine.ai_pool()->stats().capacity);
  RunStopPauser job(state.job);
  std::atomic<std::size_t> next{0};
  std::mutex failure_mutex;
  std::optional<ApiError> failure;
  const auto work = [&] {
    // The atomic post-increment hands each batch index to exactly one worker. A worker stops once
    // the index passes the last batch.
    for (std::size_t k = next++; k < batches.size(); k = next++) {
      // Checked before each claimed batch, so after a stop the remaining batches are claimed but
      // not run.
      if (job.is_cancelled()) return;
      auto done = run_locale_batch(run, state, job, batches[k]);
      if (!done) {
        std::lock_guard lock(failure_mutex);
        // Only the first failure is kept. stop() then cuts short the batches still running through
        // the shared token.
        if (!failure) failure = std::move(done.error());
        job.stop();
        return;
      }
    }
  };
  {
    std::vector<std::jthread> workers;
    // The current thread is one of the workers, so min(slots, batches) − 1 extra threads are
    // started.
    for (std::size_t k = 1; k < std::min(slots, batches.size()); ++k) workers.emplace_back(work);
    work();
  }
  if (failure) return std::unexpected(std::move(*failure));
  // Reports the job's own stop as cancelled even when no batch failed, for example when it stopped
  // between batches.
  if (state.job.stop_token().stop_requested()) return std::unexpected(cancelled_error());
  return {};
}

}  // namespace

std::expected<void, ApiError> optimizer_localize(const jobs::JobCtx& ctx, const AssetBundle& bundle,
                                                 const storage::repos::Project& project,
                                                 const jobs::task::OptimizerLocalize& task) {
  const Engine& engine = ctx.engine();
  const ai::AiRunner runner = TRY(build_ai_runner(engine, bundle, std::nullopt));
  const LocalizeSource source = TRY(load_localize_source(engine, project.id));
  const bool all = task.scope == LocalizeScope::All;
  std::vector<std::string> targets = TRY(resolve_localize_locales(
      engine, project.id, project.store, source.main_locale, task.locales, all));
  if (task.remaining) {
    const OptimizerDoc doc = TRY(load_optimizer_doc_locked(engine, project.id));
    targets = remaining_localize_locales(targets, doc.state);
    // With nothing left, a remaining run succeeds before begin_localize_run, so the document is
    // untouched.
    if (targets.empty()) return {};
  }
  if (targets.empty())
    return std::unexpected(ApiError(ErrorCode::InvalidInput,
                                    "pick at least one locale other than the main listing locale"));
  // Pending drafts are created before any AI work.
  TRY(begin_localize_run(engine, project.id, task.scope, project.store, targets));

  LocalizeRunContext state(ctx, project.id, targets.size());
  // Progress starts at 0 of the saturated total.
  TRY(ctx.report_progress(0, state.total, std::nullopt));
  const LocalizeRun run{.engine = engine,
                        .project = project,
                        .runner = runner,
                        .source = source,
                        .context = prompt_context_for_project(project)};
  // finish_localize_run is reached only when the path succeeds. A stop or failed document edit
  // returns before it, leaving the step as begin_localize_run set it and the collected failures
  // unstored.
  TRY(all ? localize_all(run, state, targets) : localize_markets(run, state, targets));
  return finish_localize_run(state);
}

}  // namespace engine::workflows::optimizer
