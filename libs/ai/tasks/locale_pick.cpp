/*
 * Scores each core phrase's local candidates from their measurements and marks the best one per
 * core phrase. pick_locale_candidates runs score_candidate_set on each set, which looks up each
 * candidate's measurement, scores it with score_locale_candidate and flags the top option. It then
 * collects those flags into (core phrase, winner) pairs. locale_phrases_to_measure gives the list
 * of texts whose measurements the caller supplies later.
 */
#include "ai/tasks/locale_pick.h"

#include <algorithm>

#include "quor-core/text/phrase.h"

namespace ai::tasks {
namespace {

// Multiplier for a candidate whose normal form equals the core phrase's normal form, in a market
// that does not search in English.
constexpr double kSameAsCoreFactor = 0.6;

// Ranks 0 to 10 give 1.3 and 11 to 30 give 1.1. A rank above 30 or no rank keeps 1.0.
double rank_factor(std::optional<std::uint32_t> rank) {
  if (rank && *rank <= 10) return 1.3;
  if (rank && *rank <= 30) return 1.1;
  return 1.0;
}

// The first measurement whose phrase equals the text exactly, not by normal form; null when none
// matches.
const prompt::PhraseMetric* measurement_of(std::span<const prompt::PhraseMetric> measurements,
                                           const std::string& phrase) {
  const auto found = std::ranges::find(measurements, phrase, &prompt::PhraseMetric::phrase);
  return found == measurements.end() ? nullptr : &*found;
}

// Adds one option per candidate, in candidate order, even when it has no measurement. Measured
// volume, difficulty and rank are copied even when no score can be made.
LocaleCandidates score_candidate_set(const CandidateSet& set,
                                     std::span<const prompt::PhraseMetric> measurements,
                                     bool english_market) {
  const std::string core = quor_core::normalize_phrase(set.source);
  LocaleCandidates entry{set.source, {}};
  LocaleCandidate* best = nullptr;
  for (const std::string& phrase : set.candidates) {
    LocaleCandidate& option = entry.options.emplace_back();
    option.phrase = phrase;
    const prompt::PhraseMetric* measured = measurement_of(measurements, phrase);
    if (measured == nullptr) continue;
    option.volume = measured->volume;
    option.difficulty = measured->difficulty;
    option.rank = measured->rank;
    // Without both volume and difficulty the option keeps no score and cannot be picked.
    if (!measured->volume || !measured->difficulty) continue;
    const bool same = !english_market && quor_core::normalize_phrase(phrase) == core;
    option.score = score_locale_candidate(*measured, same);
  }
  // The best option is found in a second pass, after the vector has stopped growing, so the
  // pointer stays valid. The strict ">" keeps the earlier option on a tie.
  for (LocaleCandidate& option : entry.options) {
    if (option.score && (best == nullptr || *option.score > *best->score)) best = &option;
  }
  if (best != nullptr) best->picked = true;
  return entry;
}

}  // namespace

double score_locale_candidate(const prompt::PhraseMetric& measurement, bool same_as_core) {
  const double volume = measurement.volume.value_or(0);
  const double difficulty = measurement.difficulty.value_or(0);
  // Difficulty 0 keeps the full volume and 200 cancels it. Volume 50, difficulty 40 gives 50 × 0.8
  // = 40; rank 5 makes it 52; matching the core phrase then makes it 31.2.
  const double base = volume * (1.0 + difficulty / -200.0);
  return rank_factor(measurement.rank) * base * (same_as_core ? kSameAsCoreFactor : 1.0);
}

std::vector<std::string> locale_phrases_to_measure(std::span<const CandidateSet> sets) {
  std::vector<std::string> phrases;
  for (const CandidateSet& set : sets) {
    for (const std::string& candidate : set.candidates) {
      // Duplicates are dropped by exact text, so texts differing only in case or spacing are each
      // measured.
      if (std::ranges::find(phrases, candidate) == phrases.end()) phrases.push_back(candidate);
    }
  }
  return phrases;
}

LocalePicks pick_locale_candidates(std::span<const CandidateSet> sets,
                                   std::span<const prompt::PhraseMetric> measurements,
                                   bool english_market) {
  LocalePicks picks;
  for (const CandidateSet& set : sets) {
    LocaleCandidates entry = score_candidate_set(set, measurements, english_market);
    const auto winner = std::ranges::find(entry.options, true, &LocaleCandidate::picked);
    // Only a set with a picked option adds a winner, but every set adds its candidates entry, so
    // the two vectors can differ in length.
    if (winner != entry.options.end()) picks.winners.emplace_back(set.source, winner->phrase);
    picks.candidates.push_back(std::move(entry));
  }
  return picks;
}

}  // namespace ai::tasks
