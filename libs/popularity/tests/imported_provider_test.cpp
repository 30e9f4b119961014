/*
 * Checks ImportedProvider, which answers fetches from a shared set of imported scores. Its status
 * and test() report how many rows are held, and a fetch matches requested phrases by key within
 * one store and country.
 */
#include "popularity/import/imported_provider.h"

#include <gtest/gtest.h>

namespace popularity {
namespace {

using quor_core::Store;

// Builds an imported row whose raw value equals its score, stamped with a fixed import time of
// 1000 ms.
PopularityScore imported(Store store, std::string country, std::string phrase, std::uint8_t score) {
  return {.market = {store, std::move(country)},
          .phrase = std::move(phrase),
          .score = score,
          .raw = double(score),
          .fetched_at = quor_core::TimePoint(std::chrono::milliseconds(1'000))};
}

ImportedProvider provider_over(std::vector<PopularityScore> rows) {
  return ImportedProvider(std::make_shared<ImportedScores>(rows));
}

// The count covers every row across stores and countries, so the same phrase in three markets
// counts three times. An empty import reports NotConnected.
TEST(ImportedProvider, StatusCountsEveryStoreAndCountryAndTestIsTheSame) {
  const ImportedProvider provider =
      provider_over({imported(Store::Apple, "us", "a", 1), imported(Store::Apple, "de", "a", 2),
                     imported(Store::Google, "us", "a", 3)});
  const ProviderStatus expected{ProviderStatus::Connected{"3 imported keywords"}};
  EXPECT_EQ(provider.status(), expected);
  EXPECT_EQ(provider.test(), expected);
  EXPECT_EQ(provider_over({}).status(),
            ProviderStatus{ProviderStatus::NotConnected{"no popularity file imported yet"}});
}

TEST(ImportedProvider, FetchAnswersTheRequestedTextsOfTheMarketWithTheImportTime) {
  const ImportedProvider provider =
      provider_over({imported(Store::Apple, "us", "photo editor", 70)});
  // "US" finds rows stored as "us". "photo  editor" shares a key with "Photo Editor", so it is
  // dropped as a duplicate and never listed as missing.
  const FetchRequest request{.market = {Store::Apple, "US"},
                             .phrases = {"Photo Editor", "photo  editor", "collage"}};
  const auto outcome = provider.fetch(request);
  ASSERT_TRUE(outcome);
  ASSERT_EQ(outcome->scores.size(), 1u);
  EXPECT_EQ(outcome->scores[0].phrase, "Photo Editor");
  EXPECT_EQ(outcome->scores[0].market.country, "us");
  EXPECT_EQ(outcome->scores[0].score, 70);
  // The score keeps the row's import time, not the time of the fetch.
  EXPECT_EQ(outcome->scores[0].fetched_at, quor_core::TimePoint(std::chrono::milliseconds(1'000)));
  EXPECT_EQ(outcome->missing, std::vector<std::string>{"collage"});

  // A row for the Apple store does not answer a Google request for the same country and phrase.
  const auto other_store =
      provider.fetch({.market = {Store::Google, "us"}, .phrases = {"photo editor"}});
  EXPECT_TRUE(other_store->scores.empty());
  EXPECT_EQ(other_store->missing, std::vector<std::string>{"photo editor"});
}

}  // namespace
}  // namespace popularity
