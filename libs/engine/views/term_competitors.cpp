/*
 * Builds the term view's competitor rows from one stored search page. The first ten results are
 * walked in page order, and a repeated store and id pair is skipped, as is the project's own app.
 * own_rank gives the project app's position, and relation_at and the ahead count compare each slot
 * against it. Each row's score is the slot's rank counted from the bottom, times the page weight.
 */
#include "engine/views/term_competitors.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "engine/store/store_app.h"

namespace engine::views {
namespace {

constexpr std::size_t kTermTopResults = 10;
constexpr double kTermListingFactor = 2;

// With no project app every row is Top. Otherwise a slot at or below the own rank is AheadOf, and
// any other slot is LosingTo; when the app is unranked, every slot is LosingTo. With own rank 4,
// slot 2 gives LosingTo and slot 6 gives AheadOf.
CompetitorRelation relation_at(const std::optional<std::string>& app_id,
                               std::optional<std::uint32_t> own, std::uint32_t position) {
  if (!app_id) return CompetitorRelation::Top;
  return own && position >= *own ? CompetitorRelation::AheadOf : CompetitorRelation::LosingTo;
}

}  // namespace

std::vector<CompetitorRow> term_competitor_rows(const storage::repos::Project& project,
                                                bool listing,
                                                const storage::repos::SerpSnapshot& page) {
  const std::optional<std::string>& app_id = project.store_app_id;
  const std::optional<std::uint32_t> own = storage::repos::own_rank(app_id, page.result_ids);
  // An absent or zero volume counts as 1. A volume of 500 on a listing keyword weighs 1000.
  const double weight =
      std::max<double>(page.volume.value_or(0), 1) * (listing ? kTermListingFactor : 1);
  std::vector<std::pair<quor_core::Store, std::string_view>> seen;
  std::vector<CompetitorRow> rows;
  for (std::size_t i = 0; i < std::min(page.top.size(), kTermTopResults); ++i) {
    const quor_core::AppSummary& app = page.top[i];
    // The slot is counted before any skip, so a duplicate or the project's own app still uses up a
    // position.
    const auto position = static_cast<std::uint32_t>(i + 1);
    const std::pair<quor_core::Store, std::string_view> key(app.store, app.id);
    // A repeated store and id keeps only its first, highest slot. The keys are views into
    // page.top, so they rely on the page outliving the loop.
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
    seen.push_back(key);
    if (app_id && app.id == *app_id) continue;
    // ahead and 1 - ahead are complementary 0/1 counts. The score (11 - position) × weight gives
    // slot 1 ten shares and slot 10 one. Slot 3 with weight 1000 scores 8000.
    const std::uint32_t ahead = !own || position < *own ? 1 : 0;
    rows.push_back({from_store_app(app), relation_at(app_id, own, position), ahead, 1 - ahead,
                    static_cast<double>(position), 1, (11 - position) * weight});
  }
  return rows;
}

}  // namespace engine::views
