/*
 * Builds the optimizer view from one read_db call, which loads the stored document, the project's
 * live listings and the project. Each locale draft gets its metrics recomputed against the live
 * listing of its locale. An idle optimizer with an empty current listing is filled from the main
 * market's live listing. The long-copy analyses of the draft copy and of the current copy are
 * rebuilt against one shared list of target phrases. locale_metrics compares trimmed, normalised
 * field text, Apple keyword entry sets and the keyword coverage of the measured candidates. None
 * of these results are written back.
 */
#include "engine/views/optimizer_view.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <optional>
#include <set>
#include <vector>

#include "engine/base/args.h"
#include "engine/base/db_call.h"
#include "engine/base/saturated.h"
#include "engine/workflows/optimizer/copy_analysis.h"
#include "engine/workflows/optimizer/copy_targets.h"
#include "engine/workflows/optimizer/doc_edit.h"
#include "engine/workflows/optimizer/doc_storage.h"
#include "quor-core/markets.h"
#include "quor-core/metrics/coverage.h"
#include "quor-core/text/ascii.h"
#include "quor-core/text/phrase.h"
#include "quor-core/text/utf8.h"
#include "storage/repos/listings.h"

namespace engine::views {
namespace {

namespace optimizer = workflows::optimizer;

using quor_core::Listing;
using quor_core::ListingField;
using quor_core::utf8::trim_white_space;

// The fields whose text a draft is compared on, per store.
std::span<const ListingField> compared_fields(quor_core::Store store) {
  // The arrays are static constexpr, so the returned span stays valid after the call. Apple
  // keywords are not listed here because locale_metrics diffs them entry by entry.
  static constexpr ListingField kApple[] = {ListingField::Title, ListingField::Subtitle,
                                            ListingField::PromotionalText};
  static constexpr ListingField kGoogle[] = {ListingField::Title, ListingField::ShortDescription,
                                             ListingField::Description};
  if (store == quor_core::Store::Google) return kGoogle;
  return kApple;
}

// The field's text trimmed; none when absent or blank.
std::optional<std::string_view> field_text(const Listing& listing, ListingField field) {
  const std::optional<std::string>& text = listing.field(field);
  if (!text) return std::nullopt;
  // Trimming before the empty check makes whitespace-only text count as absent. A draft field of "
  // " is therefore never reported as changed.
  const std::string_view trimmed = trim_white_space(*text);
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

// Returns the first live listing whose trimmed locale equals the trimmed `locale`, ignoring ASCII
// case, or null if none does. For example, " en-us" matches "en-US". The pointer points into
// `live` and is valid only while that storage lives.
const Listing* live_listing_for(std::span<const Listing> live, std::string_view locale) {
  const std::string_view wanted = trim_white_space(locale);
  const auto found = std::ranges::find_if(live, [&](const Listing& listing) {
    return quor_core::equals_ignoring_ascii_case(trim_white_space(listing.locale), wanted);
  });
  return found == live.end() ? nullptr : &*found;
}

// The keyword field's entries, normalised, each once, in byte order.
std::set<std::string> keyword_entries(std::optional<std::string_view> text) {
  std::set<std::string> entries;
  if (!text) return entries;
  // The `<=` bound and the clamp of npos to size let the text after the last comma be read. For
  // "a,b": start 0 gives comma 1 and entry "a"; start 2 gives comma 3 and entry "b"; start 4 ends
  // the loop. An empty text makes one empty entry, which is dropped.
  for (std::size_t start = 0; start <= text->size();) {
    const std::size_t comma = std::min(text->find(',', start), text->size());
    std::string entry = quor_core::normalize_phrase(text->substr(start, comma - start));
    if (!entry.empty()) entries.insert(std::move(entry));
    start = comma + 1;
  }
  return entries;
}

// Both inputs are std::sets under the same ordering, which std::ranges::set_difference requires.
// The result is therefore in that order too.
std::vector<std::string> entries_missing_from(const std::set<std::string>& from,
                                              const std::set<std::string>& other) {
  std::vector<std::string> missing;
  std::ranges::set_difference(from, other, std::back_inserter(missing));
  return missing;
}

// The draft's candidates that were measured, each phrase (exact) once.
std::vector<quor_core::CoveragePhrase> measured_candidates(const optimizer::LocaleDraft& draft) {
  std::vector<quor_core::CoveragePhrase> kept;
  for (const ai::tasks::LocaleCandidates& group : draft.candidates) {
    for (const ai::tasks::LocaleCandidate& candidate : group.options) {
      // Candidates lacking a volume or a difficulty are skipped. The first measured occurrence of
      // a phrase wins, and later duplicates in any group are dropped even if their numbers differ.
      if (!candidate.volume || !candidate.difficulty) continue;
      if (std::ranges::find(kept, candidate.phrase, &quor_core::CoveragePhrase::phrase) !=
          kept.end())
        continue;
      kept.push_back({candidate.phrase, *candidate.volume, *candidate.difficulty});
    }
  }
  return kept;
}

std::vector<optimizer::CopyAnalysis> copy_analyses(
    quor_core::Store store, const std::optional<std::string>& description,
    const std::optional<std::string>& promotional_text, std::span<const std::string> targets) {
  std::vector<optimizer::CopyAnalysis> analyses;
  for (const optimizer::CopyField field : optimizer::store_copy_fields(store)) {
    // Any copy field other than Description reads the promotional text. Absent or blank text
    // yields no analysis, so the result can be shorter than store_copy_fields.
    const std::optional<std::string>& text =
        field == optimizer::CopyField::Description ? description : promotional_text;
    if (text && !trim_white_space(*text).empty())
      analyses.push_back(optimizer::analyze_copy_field(store, field, *text, targets));
  }
  return analyses;
}

// What the view is made from, read in one transaction so the document, the
// live listings and the project agree.
struct OptimizerReads {
  optimizer::OptimizerDoc doc;
  std::vector<Listing> live;
  storage::repos::Project project;
};

std::expected<OptimizerReads, ApiError> read_optimizer(storage::Connection& conn,
                                                       std::int64_t project_id) {
  // Designated initialisers run in order, so the document is loaded before the project. A failure
  // in either returns from the function through TRY.
  OptimizerReads read{.doc = TRY(optimizer::load_optimizer_doc(conn, project_id)).doc,
                      .live = {},
                      .project = TRY(from_storage(storage::repos::get_project(conn, project_id)))};
  auto rows = TRY(from_storage(storage::repos::list_listings(conn, project_id)));
  // Only the listing of each row is kept; the rest of the row is dropped.
  for (storage::repos::ListingRow& row : rows) read.live.push_back(std::move(row.listing));
  return read;
}

// The live listing of the project's main market: the one of the market's
// listing locale, else the first; none without any. An unknown main market
// fails as the market argument does.
std::expected<std::optional<Listing>, ApiError> main_market_listing(
    const storage::repos::Project& project, std::span<const Listing> live) {
  // The market is parsed before the empty check, so an unknown main market fails even when the
  // project has no live listings.
  const quor_core::MarketInfo* market = TRY(parse_market_arg(project.store, project.main_country));
  if (live.empty()) return std::nullopt;
  const std::string& locale = quor_core::market_main_locale(*market);
  const auto found = std::ranges::find_if(live, [&](const Listing& listing) {
    return quor_core::equals_ignoring_ascii_case(listing.locale, locale);
  });
  // The front is the fallback. With live listings de-DE and fr-FR and a main locale of en-US, the
  // de-DE listing is returned. The match here compares locales untrimmed.
  return found == live.end() ? live.front() : *found;
}

}  // namespace

optimizer::LocaleMetrics locale_metrics(quor_core::Store store, const optimizer::LocaleDraft& draft,
                                        std::span<const Listing> live) {
  optimizer::LocaleMetrics metrics;
  const Listing* current = live_listing_for(live, draft.locale);
  // `current` is set before the pending check, so a pending draft still shows its live listing.
  if (current) metrics.current = *current;
  if (draft.status == optimizer::LocaleStatus::Pending) return metrics;

  // A field counts as changed when the draft has text and the live listing has none, or their
  // normalised texts differ. A blank draft field is never counted, even when the live listing has
  // text.
  for (const ListingField field : compared_fields(store)) {
    const auto text = field_text(draft.listing, field);
    if (!text) continue;
    const auto live_text = current ? field_text(*current, field) : std::nullopt;
    if (!live_text || quor_core::normalize_phrase(*text) != quor_core::normalize_phrase(*live_text))
      metrics.changed_fields.emplace_back(quor_core::to_text(field));
  }
  // For example, drafted {a, b} and stored {b, c} give added [a] and removed [c]. With no live
  // listing, every drafted entry is added.
  if (store == quor_core::Store::Apple) {
    if (const auto text = field_text(draft.listing, ListingField::Keywords)) {
      const std::set<std::string> drafted = keyword_entries(text);
      const std::set<std::string> stored =
          keyword_entries(current ? field_text(*current, ListingField::Keywords) : std::nullopt);
      metrics.keywords_added = entries_missing_from(drafted, stored);
      metrics.keywords_removed = entries_missing_from(stored, drafted);
    }
  }
  const std::vector<quor_core::CoveragePhrase> measured = measured_candidates(draft);
  if (!measured.empty()) {
    // Both totals use the same measured phrases, so they compare; with no live listing the current
    // reach is 0. The delta is taken between rounded totals: 12.6 and 10.4 give 13 - 10 = 3. When
    // nothing was measured, the reach fields keep their defaults.
    const double reach = quor_core::keyword_coverage(store, draft.listing, measured).total;
    const double current_reach =
        current ? quor_core::keyword_coverage(store, *current, measured).total : 0;
    metrics.reach = reach;
    metrics.current_reach = current_reach;
    metrics.reach_delta = std::round(reach) - std::round(current_reach);
  }
  // Each changed field and each added or removed keyword entry counts as one change.
  const std::size_t changes = metrics.changed_fields.size() + metrics.keywords_added.size() +
                              metrics.keywords_removed.size();
  metrics.changes = saturated_u32(changes);
  return metrics;
}

std::expected<optimizer::OptimizerState, ApiError> get_optimizer(const Engine& engine,
                                                                 std::string_view project_id) {
  const std::int64_t id = TRY(parse_id_arg("project", project_id));
  OptimizerReads read = TRY(
      read_db(engine.db(), [&](storage::Connection& conn) { return read_optimizer(conn, id); }));
  optimizer::OptimizerDoc& doc = read.doc;
  const std::vector<Listing>& live = read.live;

  // Only the state is moved out; `doc.measured` is still read below for the target phrases.
  optimizer::OptimizerState state = std::move(doc.state);
  for (optimizer::LocaleDraft& draft : state.locales)
    draft.metrics = locale_metrics(state.store, draft, live);
  // The fill happens only while idle and while the current listing equals a default Listing. An
  // unknown main market fails the whole view here, and a project with no live listings leaves the
  // current listing as it is.
  if (state.step == optimizer::OptimizerStep::Idle && state.current == Listing{}) {
    if (auto filled = TRY(main_market_listing(read.project, live)))
      state.current = *std::move(filled);
  }
  optimizer::ListingCopy& copy = state.copy;
  // Both analyses read `targets` before it is moved into `copy.target_phrases`. That order must be
  // kept.
  std::vector<std::string> targets =
      optimizer::copy_target_phrases(copy.target_phrases, state.core_phrases, doc.measured);
  copy.analysis = copy_analyses(state.store, copy.description, copy.promotional_text, targets);
  copy.current_analysis = copy_analyses(state.store, state.current.description,
                                        state.current.promotional_text, targets);
  copy.target_phrases = std::move(targets);
  return state;
}

}  // namespace engine::views
