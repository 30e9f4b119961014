/*
 * Tests the provider-list helpers against a fake provider: replacing a provider by id, fetching
 * from every provider together, and the statuses of an empty list. The fake's optional latch makes
 * concurrency observable. With a latch of two, each fetch blocks until the other has arrived, so a
 * fetch_from_providers that asked providers one after another would hang rather than pass.
 */
#include "popularity/provider.h"

#include <gtest/gtest.h>

#include <latch>

namespace popularity {
namespace {

// Answers fetches with a fixed result once every fake of its latch has
// started, which proves that the fetches run at the same time.
class FakeProvider final : public PopularityProvider {
 public:
  FakeProvider(quor_core::PopularitySource source, std::latch* together = nullptr,
               std::optional<PopularityError> failure = std::nullopt)
      : source_(source), together_(together), failure_(std::move(failure)) {}

  quor_core::PopularitySource source() const override { return source_; }
  ProviderStatus status() const override { return {ProviderStatus::Connected{"ok"}}; }
  ProviderStatus test() const override { return status(); }
  std::expected<FetchOutcome, PopularityError> fetch(const FetchRequest& request) const override {
    // Blocks until every holder of the latch has arrived; a caller that fetched in sequence would
    // wait here forever.
    if (together_) together_->arrive_and_wait();
    if (failure_) return std::unexpected(*failure_);
    // Returns the request's phrases as missing, so a test can see which request produced the
    // result.
    return FetchOutcome{.missing = request.phrases};
  }

 private:
  quor_core::PopularitySource source_;
  std::latch* together_;
  std::optional<PopularityError> failure_;
};

using Source = quor_core::PopularitySource;

std::vector<std::string_view> ids(const ProviderList& list) {
  std::vector<std::string_view> result;
  // FakeProvider defines no id of its own, so the expected texts such as "apple_ads" come from
  // each source through the base class.
  for (const ProviderHandle& p : list) result.push_back(p->id());
  return result;
}

TEST(WithProvider, ReplacesTheProviderOfTheSameIdAtTheEnd) {
  const ProviderList start = {std::make_shared<FakeProvider>(Source::Imported),
                              std::make_shared<FakeProvider>(Source::AppleAds)};
  const ProviderList added =
      with_provider(start, std::make_shared<FakeProvider>(Source::GoogleAdsPlanner));
  EXPECT_EQ(ids(added),
            (std::vector<std::string_view>{"imported", "apple_ads", "google_ads_planner"}));
  const auto apple = std::make_shared<FakeProvider>(Source::AppleAds);
  // Adding an id already in the list drops the old entry and appends the new one, so apple_ads
  // moves from second place to last.
  const ProviderList replaced = with_provider(added, apple);
  EXPECT_EQ(ids(replaced),
            (std::vector<std::string_view>{"imported", "google_ads_planner", "apple_ads"}));
  EXPECT_EQ(replaced.back(), apple);
}

TEST(FetchFromProviders, AsksAllAtOnceAndAnswersInListOrder) {
  // A count of two means each fake waits for the other, so both fetches must be in flight at once.
  std::latch together(2);
  const ProviderList list = {
      std::make_shared<FakeProvider>(Source::AppleAds, &together, PopularityError::Network{"down"}),
      std::make_shared<FakeProvider>(Source::Imported, &together)};
  const auto results = fetch_from_providers(list, FetchRequest{.phrases = {"maps"}});
  ASSERT_EQ(results.size(), 2u);
  // Results follow list order, not the order in which fetches finished, and the first provider's
  // failure leaves the second one's result intact.
  EXPECT_EQ(results[0].id, "apple_ads");
  ASSERT_FALSE(results[0].result);
  EXPECT_EQ(results[0].result.error().message(), "network error: down");
  EXPECT_EQ(results[1].id, "imported");
  ASSERT_TRUE(results[1].result);
  EXPECT_EQ(results[1].result->missing, std::vector<std::string>{"maps"});
}

TEST(CollectProviderStatuses, OfNoProvidersIsEmpty) {
  EXPECT_TRUE(collect_provider_statuses({}).empty());
  EXPECT_TRUE(test_providers({}).empty());
}

}  // namespace
}  // namespace popularity
