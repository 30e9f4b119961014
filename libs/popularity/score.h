#pragma once

// What every popularity source exchanges: one request for a batch of
// phrases in a market, and the scores it could give. A score is the very
// record the popularity table keeps (quor-core's, shared with storage).
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "quor-core/popularity_score.h"
#include "quor-core/vocab.h"

namespace popularity {

using PopularityScore = quor_core::PopularityScore;

struct FetchRequest {
  quor_core::Market market{};
  std::vector<std::string> phrases{};  // as the caller has them: duplicates and blanks possible
  std::optional<std::string> language{};
  // The caller's stop (the job's): the fetch's waits and requests end at
  // once, and it fails with PopularityError::Cancelled.
  std::stop_token stop{};
};

struct FetchOutcome {
  // At most one per distinct requested phrase, in request order, each
  // carrying the requested text.
  std::vector<PopularityScore> scores{};
  std::vector<std::string> missing{};  // the requested phrases without a score

  friend bool operator==(const FetchOutcome&, const FetchOutcome&) = default;
};

}  // namespace popularity
