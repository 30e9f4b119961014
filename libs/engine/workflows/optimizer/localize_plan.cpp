/*
 * Plans and books a localisation run around the optimizer document. The expected order of calls
 * is: load_localize_source, resolve_localize_locales, optionally remaining_localize_locales,
 * begin_localize_run, one record_locale_outcome per target, then finish_localize_run. Locale codes
 * are compared ignoring ASCII case everywhere, and the first spelling seen is kept.
 * LocalizeRunContext is the state those calls share. Its atomic counter and mutex-guarded failure
 * list let outcomes be recorded from several threads. The collected failures reach the document
 * only in finish_localize_run.
 */
#include "engine/workflows/optimizer/localize_plan.h"

#include <algorithm>
#include <limits>
#include <utility>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/base/db_call.h"
#include "engine/workflows/optimizer/doc_edit.h"
#include "engine/workflows/optimizer/publish_prep.h"
#include "quor-core/text/ascii.h"
#include "quor-core/text/utf8.h"
#include "quor-core/time.h"
#include "quor-core/try.h"
#include "storage/repos/project_markets.h"

namespace engine::workflows::optimizer {
namespace {

// Upper bound on targets per batch; group_locale_targets also uses it to compute the minimum
// number of batches.
constexpr std::size_t kMaxBatchTargets = 8;

// Case-insensitive in ASCII only and does no trimming, so "EN-us" equals "en-US" but " en-US" does
// not.
bool same_locale(std::string_view a, std::string_view b) {
  return quor_core::equals_ignoring_ascii_case(a, b);
}

// Linear scan with the case-insensitive comparison. A code already held under another spelling
// counts as present, which is what keeps the first spelling.
bool holds_locale(const std::vector<std::string>& codes, std::string_view code) {
  return std::ranges::any_of(codes,
                             [&](const std::string& kept) { return same_locale(kept, code); });
}

// Trimmed, blanks, the main locale and repeats dropped.
std::vector<std::string> clean_locales(const auto& codes, std::string_view main_locale) {
  std::vector<std::string> kept;
  for (const auto& code : codes) {
    const std::string_view trimmed = quor_core::utf8::trim_white_space(code);
    // Checks run on the trimmed view. For example, [" fr-FR", "FR-fr", "", "en-US"] with main
    // locale "en-US" yields ["fr-FR"]: the second is a repeat, the third is blank, the fourth is
    // the main locale.
    if (trimmed.empty() || same_locale(trimmed, main_locale) || holds_locale(kept, trimmed))
      continue;
    kept.emplace_back(trimmed);
  }
  return kept;
}

// Clamps to the uint32 range so a huge count saturates instead of wrapping into the progress
// total.
std::uint32_t saturated_count(std::size_t count) {
  return static_cast<std::uint32_t>(
      std::min<std::size_t>(count, std::numeric_limits<std::uint32_t>::max()));
}

// Trims and lowercases first. "en", "EN-gb" and "en_US" count as English; "eng" does not.
bool is_english_locale(std::string_view locale) {
  const std::string lower = quor_core::ascii_lower(quor_core::utf8::trim_white_space(locale));
  return lower == "en" || lower.starts_with("en-") || lower.starts_with("en_");
}

std::expected<void, ApiError> report_locale_done(LocalizeRunContext& run, std::string_view locale) {
  // fetch_add returns the count before this locale, so adding one gives the number including it.
  // For example, the third outcome reports 3 of total.
  const std::uint32_t done = run.done.fetch_add(1) + 1;
  return run.job.report_progress(done, run.total, std::string(locale));
}

}  // namespace

std::expected<LocalizeSource, ApiError> load_localize_source(const Engine& engine,
                                                             std::int64_t project_id) {
  // The document is loaded under its lock. The listings are produced before the core-phrase check,
  // so an error from optimizer_publish_listings takes precedence over "pick the core phrases
  // first".
  OptimizerDoc doc = TRY(load_optimizer_doc_locked(engine, project_id));
  const std::vector<quor_core::Listing> listings = TRY(optimizer_publish_listings(doc));
  if (doc.state.core_phrases.empty())
    return std::unexpected(ApiError(ErrorCode::InvalidInput, "pick the core phrases first"));
  LocalizeSource source;
  source.main_locale = main_locale_or_default(doc.state);
  // Only the first listing's short texts are adapted.
  source.main = ai::prompt::ListingFieldTexts::from_listing(listings.front());
  // Moving is fine here because doc is a local copy that is discarded on return.
  source.core_phrases = std::move(doc.state.core_phrases);
  source.brand_terms = std::move(doc.brand_terms);
  return source;
}

std::expected<std::vector<std::string>, ApiError> resolve_localize_locales(
    const Engine& engine, std::int64_t project_id, quor_core::Store store,
    std::string_view main_locale, const std::optional<std::vector<std::string>>& locales,
    bool all) {
  // An explicit non-empty list wins over `all` and over the project's markets. An empty list falls
  // through as if none were given.
  if (locales && !locales->empty()) return clean_locales(*locales, main_locale);
  if (all) {
    std::vector<std::string_view> codes;
    for (const quor_core::StoreLocale& row : quor_core::store_locales(store))
      codes.push_back(row.locale);
    return clean_locales(codes, main_locale);
  }
  // Only the project's market countries are read from the database. Countries the store does not
  // know are skipped below.
  const std::vector<std::string> countries =
      TRY(with_db(engine.db(), [&](storage::Connection& conn) {
        return storage::repos::list_project_markets(conn, project_id);
      }));
  std::vector<std::string> targets;
  for (const std::string& country : countries) {
    const quor_core::MarketInfo* market = quor_core::find_market(store, country);
    if (market == nullptr) continue;
    // A market's primary locale is its first listing locale, else its search language. These codes
    // are not trimmed; duplicates and the main locale are still dropped.
    const std::string& locale =
        market->listing_locales.empty() ? market->search_language : market->listing_locales.front();
    if (same_locale(locale, main_locale) || holds_locale(targets, locale)) continue;
    targets.push_back(locale);
  }
  return targets;
}

std::vector<std::string> remaining_localize_locales(const std::vector<std::string>& targets,
                                                    const OptimizerState& state) {
  // First a union of all candidates, each once: targets first, then failed locales, then pending
  // drafts.
  std::vector<std::string> candidates;
  const auto add = [&candidates](const std::string& code) {
    if (!holds_locale(candidates, code)) candidates.push_back(code);
  };
  for (const std::string& code : targets) add(code);
  for (const LocaleFailure& failure : state.failed_locales) add(failure.locale);
  for (const LocaleDraft& draft : state.locales)
    if (draft.status == LocaleStatus::Pending) add(draft.locale);

  // Drops locales that already have a non-pending draft with no failure record. For example,
  // targets [fr, de], failed [de] and drafts {fr Ready, it Pending} give [fr, de, it], then [de,
  // it].
  std::erase_if(candidates, [&state](const std::string& code) {
    const LocaleDraft* draft = find_locale_draft(state.locales, code);
    const bool written = draft != nullptr && draft->status != LocaleStatus::Pending;
    const bool failed = std::ranges::any_of(
        state.failed_locales, [&](const LocaleFailure& f) { return same_locale(f.locale, code); });
    return written && !failed;
  });
  return candidates;
}

std::expected<void, ApiError> begin_localize_run(const Engine& engine, std::int64_t project_id,
                                                 LocalizeScope scope, quor_core::Store store,
                                                 const std::vector<std::string>& targets) {
  return change_optimizer_doc(
      engine, project_id, [&](OptimizerDoc& doc) -> std::expected<void, ApiError> {
        // The step and scope are set even when every target already has a draft. The whole lambda
        // is one edit of the document.
        doc.state.step = OptimizerStep::Localizing;
        doc.state.localize_scope = scope;
        for (const std::string& code : targets) {
          // Existing drafts of any status are left untouched, so earlier written listings survive
          // a new run.
          if (find_locale_draft(doc.state.locales, code) != nullptr) continue;
          const quor_core::MarketInfo* market = quor_core::find_store_locale(store, code);
          LocaleDraft pending;
          pending.locale = code;
          pending.market = market ? market->country : "";
          // The locale is written both on the draft and on its listing.
          pending.listing.locale = code;
          doc.state.locales.push_back(std::move(pending));
        }
        return {};
      });
}

std::optional<LocaleTarget> locale_target(quor_core::Store store, std::string_view locale) {
  const quor_core::MarketInfo* market = quor_core::find_store_locale(store, locale);
  // No home market means no target. localize_all records such locales as failures before batching.
  if (market == nullptr) return std::nullopt;
  return LocaleTarget{.locale = std::string(locale),
                      .country = market->country,
                      .english = is_english_locale(locale),
                      .market = market};
}

std::vector<std::vector<LocaleTarget>> group_locale_targets(std::vector<LocaleTarget> targets) {
  if (targets.empty()) return {};
  // Positions of the targets, bucketed by country in order of first sight.
  std::vector<std::vector<std::size_t>> buckets;
  for (std::size_t k = 0; k < targets.size(); ++k) {
    auto bucket = std::ranges::find_if(buckets, [&](const std::vector<std::size_t>& b) {
      return targets[b.front()].country == targets[k].country;
    });
    if (bucket == buckets.end()) {
      buckets.push_back({k});
    } else {
      bucket->push_back(k);
    }
  }
  // Largest country first, so the countries with the most targets are spread before the batches
  // fill. Stable sort keeps first-sight order among equal sizes.
  std::ranges::stable_sort(buckets, std::ranges::greater{}, &std::vector<std::size_t>::size);

  // Ceiling division. For example, 10 targets give (10 + 7) / 8 = 2.
  const std::size_t by_limit = (targets.size() + kMaxBatchTargets - 1) / kMaxBatchTargets;
  // Two targets of one country may never share a batch, so at least as many batches as the largest
  // bucket are needed. For example, targets fr-FR(FR), en-CA(CA), fr-CA(CA), de-DE(DE) start with
  // max(2, 1) = 2 batches.
  std::vector<std::vector<std::size_t>> batches(std::max(buckets.front().size(), by_limit));
  const auto fits = [&](const std::vector<std::size_t>& batch, std::size_t k) {
    return batch.size() < kMaxBatchTargets && std::ranges::none_of(batch, [&](std::size_t other) {
             return targets[other].country == targets[k].country;
           });
  };
  for (const std::vector<std::size_t>& bucket : buckets) {
    for (const std::size_t k : bucket) {
      std::vector<std::size_t>* best = nullptr;
      for (std::vector<std::size_t>& batch : batches) {
        // A strict "smaller than" keeps the earliest batch on ties. In the example above, this
        // yields batches {fr-FR, en-CA} and {fr-CA, de-DE}.
        if (fits(batch, k) && (best == nullptr || batch.size() < best->size())) best = &batch;
      }
      if (best == nullptr) {
        // Opens another batch when no existing one has room without a same-country member.
        batches.push_back({k});
      } else {
        best->push_back(k);
      }
    }
  }

  std::vector<std::vector<LocaleTarget>> grouped;
  for (std::vector<std::size_t>& batch : batches) {
    // Skipping empty batches means every returned batch holds at least one target.
    if (batch.empty()) continue;
    // Sorting the positions restores the callers' order of targets within each batch.
    std::ranges::sort(batch);
    std::vector<LocaleTarget>& out = grouped.emplace_back();
    for (const std::size_t k : batch) out.push_back(std::move(targets[k]));
  }
  return grouped;
}

LocalizeRunContext::LocalizeRunContext(const jobs::JobCtx& job_ctx, std::int64_t project,
                                       std::size_t targets)
    : job(job_ctx), project_id(project), total(saturated_count(targets)) {}

std::expected<void, ApiError> record_locale_outcome(LocalizeRunContext& run,
                                                    std::string_view locale,
                                                    std::expected<LocaleDraft, ApiError> outcome) {
  if (!outcome) {
    // A stop is neither recorded nor counted as progress, so the caller can end the run at once.
    if (outcome.error().is(ErrorCode::Cancelled))
      return std::unexpected(std::move(outcome.error()));
    {
      std::lock_guard lock(run.failures_mutex);
      // The failure is kept only in memory here; finish_localize_run writes it into the document.
      run.failures.push_back({std::string(locale), std::move(outcome.error().message)});
    }
    return report_locale_done(run, locale);
  }
  // Removes earlier failure records for the draft's own locale, not the locale argument, then
  // stores the draft. If this document edit fails, its error is returned and the locale is not
  // counted as done.
  TRY(change_optimizer_doc(run.job.engine(), run.project_id,
                           [&](OptimizerDoc& doc) -> std::expected<void, ApiError> {
                             std::erase_if(doc.state.failed_locales, [&](const LocaleFailure& f) {
                               return same_locale(f.locale, outcome->locale);
                             });
                             put_locale_draft(doc.state.locales, std::move(*outcome));
                             return {};
                           }));
  return report_locale_done(run, locale);
}

std::expected<void, ApiError> finish_localize_run(LocalizeRunContext& run) {
  // Marks progress complete before the document is settled.
  TRY(run.job.report_progress(run.total, run.total, std::nullopt));
  std::vector<LocaleFailure> failures;
  {
    std::lock_guard lock(run.failures_mutex);
    // Copied under the lock so the document edit below does not hold failures_mutex.
    failures = run.failures;
  }
  std::optional<std::string> summary;
  if (!failures.empty()) {
    std::vector<std::string> parts;
    for (const LocaleFailure& failure : failures)
      parts.push_back(fmt::format("{} ({})", failure.locale, failure.reason));
    // For example, "2 of 5 languages could not be written: de-DE (reason); it-IT (reason)".
    summary = fmt::format("{} of {} languages could not be written: {}", failures.size(), run.total,
                          fmt::join(parts, "; "));
  }
  const Engine& engine = run.job.engine();
  const std::string at = quor_core::rfc3339_seconds(engine.clock().now());
  TRY(change_optimizer_doc(
      engine, run.project_id, [&](OptimizerDoc& doc) -> std::expected<void, ApiError> {
        OptimizerState& state = doc.state;
        // This considers drafts from earlier runs too, so the step becomes Ready if any locale has
        // ever been written, and Chosen otherwise.
        const bool written = std::ranges::any_of(state.locales, [](const LocaleDraft& draft) {
          return draft.status != LocaleStatus::Pending;
        });
        state.step = written ? OptimizerStep::Ready : OptimizerStep::Chosen;
        state.stale = false;
        for (const LocaleFailure& failure : failures) {
          // A new failure replaces any earlier record for the same locale rather than adding a
          // second one.
          std::erase_if(state.failed_locales, [&](const LocaleFailure& f) {
            return same_locale(f.locale, failure.locale);
          });
          state.failed_locales.push_back(failure);
        }
        if (summary) {
          state.last_error = OptimizerRunError{OptimizerRunKind::Localize, *summary, at};
        } else {
          state.last_error.reset();
        }
        return {};
      }));
  // The document has already been settled when this error is returned. With zero targets and no
  // failures there is no summary, so the function succeeds.
  if (summary && failures.size() >= run.total)
    return std::unexpected(ApiError(ErrorCode::AiError, *summary));
  return {};
}

}  // namespace engine::workflows::optimizer
