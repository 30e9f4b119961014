/*
 * Checks two helpers of the optimizer's locale handling. read_stored_listing returns the listing
 * upserted for a project and locale exactly as written, and nothing for a locale with no stored
 * listing. require_market_for_locale refuses a null market with an InvalidInput error that names
 * the locale, and passes a given market through.
 */
#include "engine/workflows/optimizer_locale.h"

#include <gtest/gtest.h>

#include "libs/engine/tests/engine_fixture.h"
#include "storage/repos/listings.h"

namespace engine::workflows {
namespace {

using OptimizerLocaleTest = testing::EngineTest;

TEST_F(OptimizerLocaleTest, TheListingOfTheLocaleAsStored) {
  const std::int64_t project = add_project_with_keyword("555", "notes").first;
  quor_core::Listing listing;
  listing.locale = "de-DE";
  listing.title = "Notizen";
  {
    auto lock = engine_->db().lock().value();
    ASSERT_TRUE(storage::repos::upsert_listing(
        *lock, project, listing, storage::repos::ListingSource::Public, clock_->now()));
  }
  EXPECT_EQ(read_stored_listing(*engine_, project, "de-DE"), listing);
  EXPECT_EQ(read_stored_listing(*engine_, project, "fr-FR"), std::nullopt);
}

TEST(OptimizerLocale, ALocaleWithoutATestMarketIsRefused) {
  EXPECT_EQ(
      require_market_for_locale(nullptr, "xx-YY"),
      std::unexpected(ApiError(ErrorCode::InvalidInput, "no test market for locale \"xx-YY\"")));
  quor_core::MarketInfo de;
  de.country = "de";
  EXPECT_EQ(require_market_for_locale(&de, "de-DE")->country, "de");
}

}  // namespace
}  // namespace engine::workflows
