/*
 * Serves Google Ads Keyword Planner volumes as popularity scores. fetch_scores resolves the
 * market's geo target and language constant and drops phrases too long for the planner. It sends
 * the rest in batches of kPlannerBatchSize. It then matches each phrase it asked about to a
 * reported keyword or, failing that, to a close variant. fetch and test both record their result
 * in the shared status holder; test probes with a single phrase.
 */
#include "popularity/google_ads/google_ads_provider.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "popularity/google_ads/planner_markets.h"
#include "popularity/phrases.h"
#include "popularity/volume_scale.h"
#include "quor-core/text/utf8.h"
#include "quor-core/try.h"

namespace popularity::google_ads {
namespace {

constexpr std::string_view kPlannerLabel = "Google Ads Keyword Planner";
constexpr std::uint32_t kEnglishLanguageId = 1000;
constexpr std::uint32_t kUnitedStatesGeoTarget = 2840;

using SearchesByKey = std::unordered_map<std::string, std::int64_t>;

// The searches of each reported keyword, and of each close variant Google
// folded into one; the first result wins in each map.
struct PlannerVolumes {
  // exact is keyed by each reported keyword and variants by each close variant; find looks in
  // exact first.
  SearchesByKey exact;
  SearchesByKey variants;

  // Results without metrics or without a monthly average are skipped; try_emplace keeps the first
  // value for a key, so a later result never overwrites it.
  explicit PlannerVolumes(const std::vector<HistoricalMetricsResult>& results) {
    for (const HistoricalMetricsResult& result : results) {
      if (!result.keyword_metrics || !result.keyword_metrics->avg_monthly_searches) continue;
      const std::int64_t searches = *result.keyword_metrics->avg_monthly_searches;
      exact.try_emplace(phrase_key(result.text), searches);
      for (const std::string& variant : result.close_variants) {
        variants.try_emplace(phrase_key(variant), searches);
      }
    }
  }

  // Returns a pointer into the maps, or null when neither holds the key; the pointer is valid only
  // while the volumes live.
  const std::int64_t* find(const std::string& key) const {
    if (const auto found = exact.find(key); found != exact.end()) return &found->second;
    if (const auto found = variants.find(key); found != variants.end()) return &found->second;
    return nullptr;
  }
};

// Words as phrase keys count them: runs of Unicode white space split them.
std::size_t count_planner_words(std::string_view phrase) {
  // An empty key counts as 0 words; otherwise the count is spaces plus one, so "red shoes" gives
  // 2.
  const std::string key = phrase_key(phrase);
  return key.empty() ? 0 : static_cast<std::size_t>(std::ranges::count(key, ' ')) + 1;
}

}  // namespace

std::uint8_t score_from_monthly_searches(std::int64_t searches) {
  // A zero or negative average scores 0 without reaching the volume scale.
  if (searches <= 0) return 0;
  return score_from_volume(static_cast<double>(searches));
}

bool planner_phrase_fits(std::string_view phrase) {
  const std::string_view trimmed = quor_core::utf8::trim_white_space(phrase);
  // The phrase is trimmed first, so leading and trailing white space counts toward neither the
  // 80-character limit nor the 10-word limit; characters are counted with quor_core's UTF-8 count,
  // not in bytes.
  return quor_core::utf8::count_chars(trimmed) <= 80 && count_planner_words(trimmed) <= 10;
}

GoogleAdsProvider::GoogleAdsProvider(std::shared_ptr<const GoogleAdsClient> client,
                                     std::shared_ptr<const quor_core::Clock> clock)
    : client_(std::move(client)), clock_(std::move(clock)) {}

quor_core::PopularitySource GoogleAdsProvider::source() const {
  return quor_core::PopularitySource::GoogleAdsPlanner;
}

ProviderStatus GoogleAdsProvider::status() const {
  return status_.get();
}

ProviderStatus GoogleAdsProvider::test() const {
  // One phrase exercises the token, the developer token and the customer together; any reply
  // without an error counts as connected, whatever volume comes back.
  const std::vector<std::string> probe = {"weather"};
  const auto reply = client_->historical_metrics(probe, kEnglishLanguageId, kUnitedStatesGeoTarget);
  if (!reply) return status_.record(status_of(reply.error()));
  return status_.record(status_of("customer " + client_->customer_id()));
}

std::expected<FetchOutcome, PopularityError> GoogleAdsProvider::fetch(
    const FetchRequest& request) const {
  auto outcome = fetch_scores(request);
  // Recorded the same way as in test, under the planner's label.
  status_.record_outcome(outcome ? nullptr : &outcome.error(), std::string(kPlannerLabel));
  return outcome;
}

std::expected<FetchOutcome, PopularityError> GoogleAdsProvider::fetch_scores(
    const FetchRequest& request) const {
  const std::string& country = request.market.country;
  const auto geo_target = google_geo_target(country);
  if (!geo_target) {
    return std::unexpected(
        PopularityError::Unsupported{"no Google Ads geo target for country '" + country + "'"});
  }
  // A requested language overrides the country's default.
  const std::string language =
      request.language ? *request.language : std::string(*google_default_language(country));
  const auto language_id = google_language_constant(language);
  if (!language_id) {
    return std::unexpected(
        PopularityError::Unsupported{"Google Ads has no language constant for '" + language + "'"});
  }

  // distinct holds each phrase once; asked keeps, in order, only those within the planner's
  // limits.
  const std::vector<std::string> distinct = unique_phrases(request.phrases);
  std::vector<std::string> asked;
  for (const std::string& phrase : distinct) {
    if (planner_phrase_fits(phrase)) asked.push_back(phrase);
  }
  std::vector<HistoricalMetricsResult> results;
  for (std::size_t start = 0; start < asked.size(); start += kPlannerBatchSize) {
    // For example, 2,500 phrases go out as batches of 1000, 1000 and 500; a failing batch ends the
    // fetch, and results already received are dropped.
    const auto batch =
        std::span(asked).subspan(start, std::min(kPlannerBatchSize, asked.size() - start));
    auto reply = TRY(client_->historical_metrics(batch, *language_id, *geo_target, request.stop));
    std::ranges::move(reply.results, std::back_inserter(results));
  }

  const PlannerVolumes volumes(results);
  // fetched_at is taken after all batches have returned.
  const quor_core::TimePoint fetched_at = clock_->now();
  FetchOutcome outcome;
  for (const std::string& phrase : asked) {
    const std::int64_t* searches = volumes.find(phrase_key(phrase));
    if (!searches) continue;
    // raw keeps the monthly average as reported; score maps it through the volume scale.
    outcome.scores.push_back({request.market, phrase, quor_core::PopularitySource::GoogleAdsPlanner,
                              score_from_monthly_searches(*searches),
                              static_cast<double>(*searches), fetched_at});
  }
  // missing is worked out against distinct, not asked, so phrases skipped for length are reported
  // as missing along with those the planner did not return.
  outcome.missing = phrases_without_scores(distinct, outcome.scores);
  return outcome;
}

}  // namespace popularity::google_ads
