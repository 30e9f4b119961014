#pragma once

// The popularity source "apple_ads": Apple's weekly search popularity of
// App Store storefronts as 0..100 scores.
#include <memory>

#include "popularity/apple_ads/client.h"
#include "popularity/provider.h"

namespace popularity::apple_ads {

class AppleAdsProvider final : public PopularityProvider {
 public:
  explicit AppleAdsProvider(std::shared_ptr<const AppleAdsClient> client);

  quor_core::PopularitySource source() const override {
    return quor_core::PopularitySource::AppleAds;
  }
  ProviderStatus status() const override { return status_.get(); }
  // Settles the ad account: "ad account <id>" when it can.
  ProviderStatus test() const override;
  std::expected<FetchOutcome, PopularityError> fetch(const FetchRequest& request) const override;

 private:
  std::expected<FetchOutcome, PopularityError> fetch_scores(const FetchRequest& request) const;

  std::shared_ptr<const AppleAdsClient> client_;
  mutable StatusHolder status_;
};

}  // namespace popularity::apple_ads
