/*
 * Turns Apple Ads popularity rows into at most one score per requested phrase. score_of_row
 * converts one row, preferring the 1-to-100 value over the 1-to-5 value times 20. scores_from_rows
 * keys every phrase by phrase_key and keeps, for each phrase, the row with the greatest period. On
 * a tie it keeps the higher score. It emits scores in the phrases' order and wording.
 */
#include "popularity/apple_ads/row_scores.h"

#include <cmath>
#include <string_view>
#include <unordered_map>

#include "popularity/phrases.h"
#include "popularity/volume_scale.h"

namespace popularity::apple_ads {
namespace {

// The best row so far for one phrase; period views a string inside the row, so it stays valid only
// while rows does.
struct ChosenRow {
  std::string_view period;
  RowScore value;
};

// A week wins over a month; a row with neither yields an empty view, which compares below any
// dated row.
std::string_view period_of(const SearchTermRow& row) {
  if (row.week) return *row.week;
  if (row.month) return *row.month;
  return {};
}

bool has_finite_value(const std::optional<double>& value) {
  return value && std::isfinite(*value);
}

}  // namespace

std::optional<RowScore> score_of_row(const SearchTermRow& row) {
  double value = 0;
  double raw = 0;
  if (has_finite_value(row.popularity_1to100)) {
    value = raw = *row.popularity_1to100;
  } else if (has_finite_value(row.popularity_1to5)) {
    raw = *row.popularity_1to5;
    // For example, a 1-to-5 value of 3 scores as 60 on the 100 scale, while raw stays 3.
    value = raw * 20;  // may overflow to infinity, which scores 0
  } else {
    return std::nullopt;
  }
  return RowScore{std::isfinite(value) ? score_from_popularity(value) : std::uint8_t{0}, raw};
}

std::vector<PopularityScore> scores_from_rows(std::span<const std::string> phrases,
                                              std::span<const SearchTermRow> rows,
                                              const quor_core::Market& market,
                                              quor_core::TimePoint fetched_at) {
  std::unordered_map<std::string, std::optional<ChosenRow>> chosen;
  // Seeds an empty slot for each requested phrase, so rows for terms nobody asked for are skipped;
  // phrases with the same key share one slot.
  for (const std::string& phrase : phrases) chosen.emplace(phrase_key(phrase), std::nullopt);
  for (const SearchTermRow& row : rows) {
    const std::optional<RowScore> value = score_of_row(row);
    if (!value) continue;
    const auto found = chosen.find(phrase_key(row.search_term));
    if (found == chosen.end()) continue;
    const ChosenRow candidate{period_of(row), *value};
    std::optional<ChosenRow>& best = found->second;
    // Periods compare as strings; both tests are strict, so on a full tie the earlier row stays.
    if (!best || candidate.period > best->period ||
        (candidate.period == best->period && candidate.value.score > best->value.score)) {
      best = candidate;
    }
  }
  std::vector<PopularityScore> scores;
  for (const std::string& phrase : phrases) {
    // at cannot miss here, because every phrase's key was seeded before the rows were read.
    const std::optional<ChosenRow>& best = chosen.at(phrase_key(phrase));
    if (!best) continue;
    scores.push_back({.market = market,
                      .phrase = phrase,
                      .source = quor_core::PopularitySource::AppleAds,
                      .score = best->value.score,
                      .raw = best->value.raw,
                      .fetched_at = fetched_at});
  }
  return scores;
}

}  // namespace popularity::apple_ads
