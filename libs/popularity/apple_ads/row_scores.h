#pragma once

// Apple's weekly popularity rows turned into one score per requested
// phrase: the latest week wins, then the higher score, then the row that
// came first.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "popularity/apple_ads/records.h"
#include "popularity/score.h"

namespace popularity::apple_ads {

struct RowScore {
  std::uint8_t score = 0;
  double raw = 0;  // the 1-to-100 value, else the 1-to-5 value as given
};

// None when the row has no finite popularity value.
std::optional<RowScore> score_of_row(const SearchTermRow& row);

// Scores for `phrases` (distinct by phrase key, in the caller's order and
// wording) that some row serves, in that order; `fetched_at` and `market`
// are copied into each.
std::vector<PopularityScore> scores_from_rows(std::span<const std::string> phrases,
                                              std::span<const SearchTermRow> rows,
                                              const quor_core::Market& market,
                                              quor_core::TimePoint fetched_at);

}  // namespace popularity::apple_ads
