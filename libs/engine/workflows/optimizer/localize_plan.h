#pragma once

// The planning and bookkeeping of a localisation run: what it starts from,
// which locales it targets (and which are still to do), the document marked
// at its start, each locale's test market, the batches of the fast path,
// each locale's outcome with the run's progress, and the run's end. The AI
// work on each locale is the run's (localize_run.h).
#include <atomic>
#include <cstdint>
#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ai/prompt/inputs.h"
#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "engine/jobs/job_ctx.h"
#include "engine/workflows/optimizer/optimizer_doc.h"
#include "quor-core/markets.h"
#include "quor-core/vocab.h"

namespace engine::workflows::optimizer {

// What a run adapts: the chosen listing's short texts in the main locale.
struct LocalizeSource {
  std::string main_locale;  // mainLocale, else "en-US"
  ai::prompt::ListingFieldTexts main;
  std::vector<std::string> core_phrases;  // never empty
  std::vector<std::string> brand_terms;
};

// invalid_input "choose an option first" without a chosen option, then
// "pick the core phrases first" without core phrases.
std::expected<LocalizeSource, ApiError> load_localize_source(const Engine& engine,
                                                             std::int64_t project_id);

// The target locales, the main locale never among them: the explicit
// locales when any are given (trimmed, blanks and repeats dropped), else
// every locale of the store's table (`all`), else the primary locale of each
// of the project's markets the store knows. Codes compare ignoring ASCII
// case; the first spelling is kept.
std::expected<std::vector<std::string>, ApiError> resolve_localize_locales(
    const Engine& engine, std::int64_t project_id, quor_core::Store store,
    std::string_view main_locale, const std::optional<std::vector<std::string>>& locales, bool all);

// The targets, the failed locales and the pending drafts' locales, each
// once; less the locales with a ready or edited draft that did not fail.
std::vector<std::string> remaining_localize_locales(const std::vector<std::string>& targets,
                                                    const OptimizerState& state);

// Marks the document localising with the run's scope and gives each target
// without a draft a pending one (its test market's country, "" without).
std::expected<void, ApiError> begin_localize_run(const Engine& engine, std::int64_t project_id,
                                                 LocalizeScope scope, quor_core::Store store,
                                                 const std::vector<std::string>& targets);

// A target locale of the fast path with its test market.
struct LocaleTarget {
  std::string locale;   // as the caller passed it
  std::string country;  // the test market's
  bool english = false;
  const quor_core::MarketInfo* market = nullptr;
};

// None when the store's locale table gives the locale no home market.
std::optional<LocaleTarget> locale_target(quor_core::Store store, std::string_view locale);

// Batches of 1 to 8 targets, no two of one country in a batch, each in the
// targets' order; as few batches as the largest country and the limit of
// eight allow, filled evenly.
std::vector<std::vector<LocaleTarget>> group_locale_targets(std::vector<LocaleTarget> targets);

// What the tasks of one run share.
struct LocalizeRunContext {
  LocalizeRunContext(const jobs::JobCtx& job, std::int64_t project_id, std::size_t targets);

  const jobs::JobCtx& job;
  std::int64_t project_id;
  std::uint32_t total;
  std::atomic<std::uint32_t> done{0};
  std::mutex failures_mutex;
  std::vector<LocaleFailure> failures;  // under failures_mutex
};

// A stop is returned at once. Another failure joins the run's failures; a
// draft replaces the locale's draft (its failures dropped) in its own
// transaction. Then the progress: one more locale done, the locale as note.
std::expected<void, ApiError> record_locale_outcome(LocalizeRunContext& run,
                                                    std::string_view locale,
                                                    std::expected<LocaleDraft, ApiError> outcome);

// After the last locale: progress complete, then the step settled, the
// drafts no longer stale, the run's failures stored with a summary as the
// run's error (cleared without failures). Fails with ai_error and the
// summary when every target failed.
std::expected<void, ApiError> finish_localize_run(LocalizeRunContext& run);

}  // namespace engine::workflows::optimizer
