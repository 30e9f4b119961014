/*
 * Serves Apple Ads popularity scores through the provider interface. fetch wraps fetch_scores so
 * that each outcome, success or error, is handed to the shared status holder before it is
 * returned, and test asks the client for its ad account. fetch_scores takes the request's distinct
 * phrases and asks the client for rows up to today. It then turns those rows into scores and lists
 * the phrases left without one.
 */
#include "popularity/apple_ads/provider.h"

#include "popularity/apple_ads/row_scores.h"
#include "popularity/phrases.h"

namespace popularity::apple_ads {

AppleAdsProvider::AppleAdsProvider(std::shared_ptr<const AppleAdsClient> client)
    : client_(std::move(client)) {}

ProviderStatus AppleAdsProvider::test() const {
  const auto account = client_->ad_account_id();
  if (!account) return status_.record(status_of(account.error()));
  return status_.record(status_of("ad account " + std::to_string(*account)));
}

std::expected<FetchOutcome, PopularityError> AppleAdsProvider::fetch(
    const FetchRequest& request) const {
  auto outcome = fetch_scores(request);
  // The error goes by pointer, null when the fetch succeeded, so one call records both cases.
  status_.record_outcome(outcome ? nullptr : &outcome.error(), "Apple Ads");
  return outcome;
}

std::expected<FetchOutcome, PopularityError> AppleAdsProvider::fetch_scores(
    const FetchRequest& request) const {
  if (request.market.store != quor_core::Store::Apple) {
    return std::unexpected(
        PopularityError::Unsupported{"Apple Ads popularity covers App Store storefronts only"});
  }
  const std::vector<std::string> phrases = unique_phrases(request.phrases);
  const quor_core::TimePoint fetched_at = client_->clock().now();
  // The fetch time is floored to a whole day; the client counts its complete weeks back from this
  // day.
  const auto today = std::chrono::floor<std::chrono::days>(fetched_at);
  const std::vector<SearchTermRow> rows =
      TRY(client_->search_term_popularity(request.market.country, phrases, today, request.stop));
  FetchOutcome outcome;
  outcome.scores = scores_from_rows(phrases, rows, request.market, fetched_at);
  outcome.missing = phrases_without_scores(phrases, outcome.scores);
  return outcome;
}

}  // namespace popularity::apple_ads
