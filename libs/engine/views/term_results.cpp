/*
 * Turns a keyword's search page into the term view's result list. The phrase is folded once
 * against the generic words. Each of the first 50 apps then gets its 1-based rank, its card, a
 * match from match_app, an own-app flag, and the title and subtitle spans where the phrase occurs.
 */
#include "engine/views/term_results.h"

#include <algorithm>

#include "engine/store/store_app.h"
#include "quor-core/text/fold.h"
#include "quor-core/text/matching.h"

namespace engine::views {
namespace {

constexpr std::size_t kMaxResults = 50;

// Title ranges come first, then subtitle ranges, each tagged with its field. The raw phrase is
// highlighted here, not the folded keyword.
std::vector<quor_core::MatchRange> phrase_matches(const quor_core::AppSummary& app,
                                                  std::string_view phrase) {
  using quor_core::MatchField;
  std::vector<quor_core::MatchRange> matches =
      quor_core::highlight_matches(app.name, phrase, MatchField::Title);
  std::vector<quor_core::MatchRange> subtitle =
      quor_core::highlight_matches(app.subtitle, phrase, MatchField::Subtitle);
  matches.insert(matches.end(), subtitle.begin(), subtitle.end());
  return matches;
}

}  // namespace

std::vector<TermResult> build_term_results(std::string_view phrase,
                                           const std::optional<std::string>& store_app_id,
                                           std::span<const quor_core::AppSummary> top,
                                           const quor_core::GenericWords& generic) {
  // Every entry is matched against the same keyword, so it is folded once, outside the loop.
  const quor_core::FoldedKeyword keyword = quor_core::fold_keyword(phrase, generic);
  std::vector<TermResult> results;
  // A page with fewer than 50 apps gives a shorter list, and an empty page gives an empty one.
  const std::size_t count = std::min(top.size(), kMaxResults);
  results.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const quor_core::AppSummary& entry = top[i];
    // Rank is index + 1, which keeps page order. The own flag is false for every entry when the
    // project has no store app id.
    results.push_back({static_cast<std::uint32_t>(i + 1), from_store_app(entry),
                       quor_core::match_app(keyword, entry),
                       store_app_id && entry.id == *store_app_id, phrase_matches(entry, phrase)});
  }
  return results;
}

}  // namespace engine::views
