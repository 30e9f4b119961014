#pragma once

// The per-locale choice of local phrases: every candidate of every core
// phrase scored from its measurement in the target market, and the best one
// of each core phrase picked for the listing writer.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ai/prompt/inputs.h"
#include "ai/tasks/localize_candidates.h"

namespace ai::tasks {

struct LocaleCandidate {
  std::string phrase;
  std::optional<std::uint8_t> volume;
  std::optional<std::uint8_t> difficulty;
  std::optional<std::uint32_t> rank;
  std::optional<double> score;  // absent: not measured with volume and difficulty
  bool picked = false;

  friend bool operator==(const LocaleCandidate&, const LocaleCandidate&) = default;
};

struct LocaleCandidates {
  std::string keyword;  // the core phrase as given
  std::vector<LocaleCandidate> options;

  friend bool operator==(const LocaleCandidates&, const LocaleCandidates&) = default;
};

struct LocalePicks {
  std::vector<LocaleCandidates> candidates;
  std::vector<std::pair<std::string, std::string>> winners;  // (core phrase, picked phrase)
};

// Volume discounted by difficulty, raised for a good rank; a candidate that
// is the core phrase itself in a market that does not search in English
// counts for less. The measurement must hold volume and difficulty.
double score_locale_candidate(const prompt::PhraseMetric& measurement, bool same_as_core);

// Every candidate of every set, in order, each text once.
std::vector<std::string> locale_phrases_to_measure(std::span<const CandidateSet> sets);

// One entry per set; the highest score wins, the earlier candidate on a tie;
// a set without a scored candidate has no winner.
LocalePicks pick_locale_candidates(std::span<const CandidateSet> sets,
                                   std::span<const prompt::PhraseMetric> measurements,
                                   bool english_market);

}  // namespace ai::tasks
