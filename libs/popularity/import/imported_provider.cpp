/*
 * Serves imported scores from an in-memory map built once from rows. Lookups build the same
 * composite key as construction, so matches follow phrase_key rather than exact spelling.
 */
#include "popularity/import/imported_provider.h"

#include "popularity/phrases.h"
#include "quor-core/text/ascii.h"

namespace popularity {
namespace {

std::string imported_score_key(const quor_core::Market& market, std::string_view phrase) {
  std::string key(quor_core::to_text(market.store));
  key += '\n';
  // The country is lower-cased here, so a market given as "US" finds rows stored under "us".
  key += quor_core::ascii_lower(market.country);
  key += '\n';
  key += phrase_key(phrase);
  return key;
}

}  // namespace

ImportedScores::ImportedScores(std::span<const PopularityScore> rows) {
  for (const PopularityScore& row : rows) {
    // insert_or_assign lets the later of two rows with one key win.
    scores_.insert_or_assign(imported_score_key(row.market, row.phrase), row);
  }
}

const PopularityScore* ImportedScores::find(const quor_core::Market& market,
                                            std::string_view phrase) const {
  const auto found = scores_.find(imported_score_key(market, phrase));
  return found == scores_.end() ? nullptr : &found->second;
}

ImportedProvider::ImportedProvider(std::shared_ptr<const ImportedScores> scores)
    : scores_(std::move(scores)) {}

ProviderStatus ImportedProvider::status() const {
  const std::size_t count = scores_->size();
  if (count == 0) return {ProviderStatus::NotConnected{"no popularity file imported yet"}};
  return {ProviderStatus::Connected{std::to_string(count) + " imported keywords"}};
}

std::expected<FetchOutcome, PopularityError> ImportedProvider::fetch(
    const FetchRequest& request) const {
  const std::vector<std::string> phrases = unique_phrases(request.phrases);
  FetchOutcome outcome;
  for (const std::string& phrase : phrases) {
    const PopularityScore* stored = scores_->find(request.market, phrase);
    if (!stored) continue;
    PopularityScore score = *stored;
    // The request's own spelling replaces the stored one, since the match went through phrase_key.
    // The rest of the score, fetched_at included, is the imported row's.
    score.phrase = phrase;
    outcome.scores.push_back(std::move(score));
  }
  outcome.missing = phrases_without_scores(phrases, outcome.scores);
  return outcome;
}

}  // namespace popularity
