/*
 * Derives one board cell from a term's board row. It copies the rank, estimate and history, picks
 * which stored popularity score to show, and decides whether popularity or the estimate supplies
 * demand. It then judges a verdict and an opportunity score against the scoring tables.
 * newest_score and chosen_score pick the popularity row, judge applies the verdict rules in order,
 * and opportunity with headroom combines demand, difficulty and rank into one number from 0 to
 * 100.
 */
#include "engine/views/cell.h"

#include <algorithm>
#include <cmath>

namespace engine::views {
namespace {

using quor_core::PopularitySource;
using quor_core::Verdict;
using storage::repos::PopularityScore;
using storage::repos::RankPoint;

// The advertising platform of the store, whose numbers are shown first.
PopularitySource own_source(quor_core::Store store) {
  // Any store other than Apple maps to the Google planner.
  return store == quor_core::Store::Apple ? PopularitySource::AppleAds
                                          : PopularitySource::GoogleAdsPlanner;
}

// The row fetched last, of `source` when given; of rows fetched at the same
// time, the one later in the list.
const PopularityScore* newest_score(const std::vector<PopularityScore>& scores,
                                    std::optional<PopularitySource> source) {
  const PopularityScore* newest = nullptr;
  for (const PopularityScore& score : scores) {
    if (source && score.source != *source) continue;
    if (!newest || score.fetched_at >= newest->fetched_at) newest = &score;
  }
  // nullptr when the list is empty or no row has the requested source.
  return newest;
}

const PopularityScore* chosen_score(quor_core::Store store,
                                    const std::vector<PopularityScore>& scores) {
  const PopularityScore* own = newest_score(scores, own_source(store));
  // Falls back to the newest row of any source, so a Google Play project with only Apple Ads rows
  // still shows that score.
  return own ? own : newest_score(scores, std::nullopt);
}

// The demand figure and whether the popularity supplied it.
struct Demand {
  // Absent when the figure that drives demand is unknown for this cell.
  std::optional<std::uint8_t> value;
  bool from_popularity = false;
};

// The rules in order; low demand comes before rank, so a well-ranked
// keyword that nobody searches for is still replaced or dropped.
Verdict judge(const RankPoint& latest, const Demand& demand, bool listing,
              const quor_core::VerdictThresholds& t) {
  // Unknown when demand or difficulty is missing, even if the app ranks well.
  if (!demand.value || !latest.difficulty) return Verdict::Unknown;
  // The thresholds follow the figure that supplied the demand, because popularity and estimate are
  // judged on separate scales.
  const std::uint8_t low = demand.from_popularity ? t.popularity_low_demand : t.estimate_low_demand;
  const std::uint8_t modest =
      demand.from_popularity ? t.popularity_modest_demand : t.estimate_modest_demand;
  // A keyword in the listing section becomes Replace, any other becomes Drop.
  if (*demand.value < low) return listing ? Verdict::Replace : Verdict::Drop;
  // An unranked app skips both rank rules. Winning is tested first, so with winning_max_rank 5,
  // rank 3 is Winning before the climb rule is reached.
  if (latest.rank && *latest.rank <= t.winning_max_rank) return Verdict::Winning;
  if (latest.rank && *latest.rank <= t.climb_max_rank) return Verdict::Climb;
  if (*demand.value < modest) return Verdict::Consider;
  if (*latest.difficulty <= t.beatable_difficulty) return Verdict::Opportunity;
  return Verdict::Tough;
}

double headroom(std::optional<std::uint32_t> rank, const quor_core::OpportunityWeights& w) {
  if (!rank) return w.headroom_unranked;
  // The first band whose max_rank covers the rank wins, so the bands are read in their stored
  // order; a rank beyond every band gets the unranked factor.
  for (const quor_core::HeadroomBand& band : w.headroom_bands) {
    if (band.max_rank >= *rank) return band.factor;
  }
  return w.headroom_unranked;
}

// Demand × ease × rank headroom, 0..100. It needs the page's own estimate;
// a driving popularity score is blended into the demand.
std::optional<std::uint8_t> opportunity(const RankPoint& latest,
                                        const PopularityScore* driving_score,
                                        const quor_core::OpportunityWeights& w) {
  if (!latest.volume || !latest.difficulty) return std::nullopt;
  // Volume and difficulty are capped at 100 so the ratios below stay within 0..1.
  const double volume = std::min<double>(*latest.volume, 100);
  const double difficulty = std::min<double>(*latest.difficulty, 100);
  double demand = volume;
  if (driving_score) {
    const double score = std::min<double>(driving_score->score, 100);
    // Example: weight 0.5, volume 40 and score 80 give demand 0.5×40 + 0.5×80 = 60.
    demand = (1 - w.popularity_weight) * volume + w.popularity_weight * score;
  }
  // Example: demand 60, exponent 1, difficulty 50, drag 0.5 and headroom 1 give 0.6 × 100 × 0.75 ×
  // 1 = 45.
  const double value = std::pow(demand / 100, w.demand_exponent) * 100 *
                       (1 - w.difficulty_drag * difficulty / 100) * headroom(latest.rank, w);
  // Rounding and clamping keep the result within 0..100 whatever the weights make of the product.
  return static_cast<std::uint8_t>(std::clamp(std::round(value), 0.0, 100.0));
}

}  // namespace

Cell build_cell(quor_core::Store store, MetricDriver driver, bool listing, const CellInput& input,
                EstimateCalibration calibration, const quor_core::ScoringTables* tables) {
  Cell cell;
  cell.phrase = input.phrase;
  if (input.current) {
    cell.rank = input.current->rank;
    // The rank and estimate come only from the current page; without one they keep their defaults
    // and the cell stays unchecked.
    cell.estimate = {input.current->volume, input.current->difficulty};
    cell.checked = true;
  }
  if (input.previous) cell.prev_rank = input.previous->rank;
  // A term of Manual source marks the cell as overridden.
  cell.overridden = input.source == storage::repos::TermSource::Manual;
  cell.calibration = calibration;
  cell.history.reserve(input.history.size());
  for (const RankPoint& p : input.history) {
    cell.history.push_back({p.day, p.rank, p.volume, p.difficulty});
  }

  const PopularityScore* chosen = chosen_score(store, input.popularity);
  if (chosen) cell.popularity = CellPopularity{chosen->score, chosen->raw, chosen->source};
  // Popularity drives only when a score exists; otherwise the estimate is used even under the
  // Popularity driver, and demand_source records which figure was used.
  const bool popularity_drives = driver == MetricDriver::Popularity && chosen;
  cell.demand_source = popularity_drives ? MetricDriver::Popularity : MetricDriver::Estimate;
  const Demand demand =
      popularity_drives ? Demand{chosen->score, true} : Demand{cell.estimate.volume, false};

  // Unchecked takes precedence over missing tables, and neither of those branches sets an
  // opportunity.
  if (!input.current) {
    cell.verdict = Verdict::Unchecked;
  } else if (!tables) {
    cell.verdict = Verdict::Unknown;
  } else {
    cell.verdict = judge(*input.current, demand, listing, tables->verdict);
    // A score is blended only when it drives; a shown score under the Estimate driver leaves the
    // opportunity on the estimate alone.
    cell.opportunity =
        opportunity(*input.current, popularity_drives ? chosen : nullptr, tables->opportunity);
  }
  return cell;
}

}  // namespace engine::views
