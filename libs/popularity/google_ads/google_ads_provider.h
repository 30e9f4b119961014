#pragma once

// The Google Ads keyword planner as a popularity source: average monthly
// searches on Google Search, scored on the volume scale. Markets of both
// stores are measured the same way.
#include <cstdint>
#include <memory>
#include <string_view>

#include "popularity/google_ads/google_ads_client.h"
#include "popularity/provider.h"
#include "quor-core/clock.h"

namespace popularity::google_ads {

class GoogleAdsProvider final : public PopularityProvider {
 public:
  // `clock` stamps the scores.
  GoogleAdsProvider(std::shared_ptr<const GoogleAdsClient> client,
                    std::shared_ptr<const quor_core::Clock> clock);

  quor_core::PopularitySource source() const override;
  ProviderStatus status() const override;
  // One planner request for "weather" in English in the United States.
  ProviderStatus test() const override;
  std::expected<FetchOutcome, PopularityError> fetch(const FetchRequest& request) const override;

 private:
  std::expected<FetchOutcome, PopularityError> fetch_scores(const FetchRequest& request) const;

  const std::shared_ptr<const GoogleAdsClient> client_;
  const std::shared_ptr<const quor_core::Clock> clock_;
  mutable StatusHolder status_;
};

// 0 for no searches (or a negative count), else the volume scale's score.
std::uint8_t score_from_monthly_searches(std::int64_t searches);

// Whether the planner is asked about the phrase: at most 80 characters and
// 10 words once trimmed.
bool planner_phrase_fits(std::string_view phrase);

}  // namespace popularity::google_ads
