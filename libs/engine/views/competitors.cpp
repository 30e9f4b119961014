/*
 * Ranks competing apps per market from the newest stored pages. market_phrases merges a market's
 * keyword pages into one weighted entry per phrase, count_phrase scores the first ten results of
 * each phrase under one relation, and relation_rows turns the tallies into sorted rows with a cap.
 * market_competitors runs the relations in a fixed order and joins their rows, and
 * competitors_by_market does this for each requested country. Phrase keys, tally keys and cards
 * point into the pages passed in, which must outlive the call.
 */
#include "engine/views/competitors.h"

#include <algorithm>
#include <compare>
#include <iterator>

#include "engine/store/store_app.h"

namespace engine::views {
namespace {

using quor_core::AppSummary;
using storage::repos::ProjectPage;

constexpr std::size_t kTopResults = 10;
// A phrase with no volume, or very little, still weighs 5.
constexpr double kWeightFloor = 5;
// A phrase in the listing section counts double.
constexpr double kListingFactor = 2;
constexpr std::uint32_t kMinSharedPhrases = 2;
constexpr std::size_t kMaxRows = 15;

// One distinct phrase of a market, carried by its first keyword's page.
struct PhraseEntry {
  const ProjectPage* page = nullptr;
  bool listing = false;  // any keyword of the phrase is in the listing section
  std::optional<std::uint32_t> own_rank;
  double weight = 0;
};

struct Tally {
  const AppSummary* card = nullptr;  // from the first page that counted the app
  double score = 0;
  std::uint32_t shared = 0;
  std::uint32_t position_sum = 0;
  std::uint32_t ahead = 0;
};

// The market's phrases in byte order of their text.
std::map<std::string_view, PhraseEntry> market_phrases(std::string_view country,
                                                       const ListingFlags& listing,
                                                       const LatestPages& pages) {
  std::map<std::string_view, PhraseEntry> phrases;
  for (const ProjectPage& p : pages.all()) {
    if (p.country != country) continue;
    const auto flag = listing.find(p.keyword_id);
    // Pages whose keyword has no entry in the flags are left out.
    if (flag == listing.end()) continue;
    PhraseEntry& entry = phrases[p.phrase];
    // The first page of a phrase supplies its rank and volume; later keywords of that phrase only
    // add their listing flag.
    if (!entry.page) entry.page = &p;
    entry.listing = entry.listing || flag->second;
  }
  for (auto& [phrase, entry] : phrases) {
    entry.own_rank = entry.page->app_rank;
    const double volume = entry.page->volume.value_or(0);
    // Example: volume 30 in the listing gives 60; volume 2 outside it gives 5.
    entry.weight = std::max(volume, kWeightFloor) * (entry.listing ? kListingFactor : 1);
  }
  return phrases;
}

bool takes(CompetitorRelation relation, std::optional<std::uint32_t> own, std::uint32_t position) {
  switch (relation) {
    case CompetitorRelation::LosingTo:
      // LosingTo takes apps above the project's rank, or every app when the project's app is
      // unranked; AheadOf needs a known rank and takes apps below it; Top takes all.
      return !own || position < *own;
    case CompetitorRelation::AheadOf:
      return own && position > *own;
    case CompetitorRelation::Top:
      return true;
  }
  return false;
}

// Counts the first results of one phrase into the relation's tallies. A
// repeated app and the project's own app are skipped but keep their place.
void count_phrase(const PhraseEntry& phrase, CompetitorRelation relation,
                  const std::optional<std::string>& app_id,
                  std::unordered_map<std::string_view, Tally>& tallies) {
  const auto& top = phrase.page->top;
  std::vector<std::string_view> seen;
  for (std::size_t i = 0; i < std::min(top.size(), kTopResults); ++i) {
    const AppSummary& app = *top[i];
    const auto position = static_cast<std::uint32_t>(i + 1);
    // An app seen earlier in the same results counts once, at its first position.
    if (std::find(seen.begin(), seen.end(), app.id) != seen.end()) continue;
    seen.push_back(app.id);
    if (app_id && app.id == *app_id) continue;
    if (!takes(relation, phrase.own_rank, position)) continue;
    Tally& tally = tallies[app.id];
    if (!tally.card) tally.card = &app;
    // Position 1 adds ten times the phrase weight and position 10 adds one time it.
    tally.score += (11 - position) * phrase.weight;
    tally.shared += 1;
    tally.position_sum += position;
    // A phrase counts as ahead when the app outranks the project's app or the project's app is
    // unranked.
    if (!phrase.own_rank || position < *phrase.own_rank) tally.ahead += 1;
  }
}

bool ranks_before(const CompetitorRow& a, const CompetitorRow& b) {
  // Higher score first, then more ratings, then the smaller id, so the order does not depend on
  // the hash map's iteration.
  if (const auto order = std::strong_order(a.score, b.score); order != 0) return order > 0;
  if (a.app.rating_count != b.app.rating_count) return a.app.rating_count > b.app.rating_count;
  return a.app.id < b.app.id;
}

std::vector<CompetitorRow> relation_rows(CompetitorRelation relation,
                                         const std::map<std::string_view, PhraseEntry>& phrases,
                                         const std::optional<std::string>& app_id) {
  std::unordered_map<std::string_view, Tally> tallies;
  for (const auto& [text, phrase] : phrases) count_phrase(phrase, relation, app_id, tallies);
  std::vector<CompetitorRow> rows;
  for (const auto& [id, t] : tallies) {
    if (t.shared < kMinSharedPhrases) continue;
    // Behind is shared minus ahead, and the average position is the position sum over shared, e.g.
    // positions 2 and 5 give 3.5.
    rows.push_back({from_store_app(*t.card), relation, t.ahead, t.shared - t.ahead,
                    static_cast<double>(t.position_sum) / t.shared, t.shared, t.score});
  }
  std::sort(rows.begin(), rows.end(), ranks_before);
  // The cap is applied after sorting, so the 15 best rows remain.
  if (rows.size() > kMaxRows) rows.resize(kMaxRows);
  return rows;
}

}  // namespace

std::vector<CompetitorRow> market_competitors(const storage::repos::Project& project,
                                              std::string_view country, const ListingFlags& listing,
                                              const LatestPages& pages) {
  const std::optional<std::string>& app_id = project.store_app_id;
  const auto phrases = market_phrases(country, listing, pages);
  // Without a store app id only Top rows are built.
  std::vector<CompetitorRelation> relations = {CompetitorRelation::Top};
  if (app_id)
    relations = {CompetitorRelation::LosingTo, CompetitorRelation::AheadOf,
                 CompetitorRelation::Top};
  std::vector<CompetitorRow> rows;
  for (CompetitorRelation relation : relations) {
    std::vector<CompetitorRow> of_relation = relation_rows(relation, phrases, app_id);
    std::move(of_relation.begin(), of_relation.end(), std::back_inserter(rows));
  }
  return rows;
}

CompetitorsByMarket competitors_by_market(const storage::repos::Project& project,
                                          std::span<const std::string> countries,
                                          const ListingFlags& listing, const LatestPages& pages) {
  CompetitorsByMarket by_market;
  for (const std::string& country : countries) {
    // A country listed twice keeps one entry, computed again.
    by_market.insert_or_assign(country, market_competitors(project, country, listing, pages));
  }
  return by_market;
}

}  // namespace engine::views
