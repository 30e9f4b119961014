/*
 * Tests the engine's read helpers. load_project_arg parses a project id from text before looking
 * it up, and load_market_listing finds a project's stored listing for a store and a market code.
 */
#include "engine/core/db_reads.h"

#include <gtest/gtest.h>

#include "libs/engine/tests/engine_fixture.h"
#include "storage/repos/listings.h"

namespace engine {
namespace {

using testing::EngineTest;

TEST_F(EngineTest, LoadProjectArgParsesBeforeItReads) {
  auto [project, keyword] = add_project_with_keyword("111", "photo editor");
  EXPECT_EQ(load_project_arg(*engine_, std::to_string(project))->id, project);
  // Text that is not a number fails as invalid input, while a well-formed id with no project fails
  // as not found.
  EXPECT_EQ(load_project_arg(*engine_, "x1").error(),
            ApiError::invalid_input("invalid project id \"x1\""));
  EXPECT_EQ(load_project_arg(*engine_, "99").error(),
            ApiError(ErrorCode::NotFound, "project 99 not found"));
}

TEST_F(EngineTest, MarketListingMatchesTheLocaleIgnoringCaseElseIsEmpty) {
  auto [project, keyword] = add_project_with_keyword("111", "photo editor");
  quor_core::Listing stored;
  // The mixed-case locale shows that the GB lookup matches without regard to case.
  stored.locale = "EN-gb";
  stored.title = "Photo Lab";
  {
    auto lock = engine_->db().lock();
    ASSERT_TRUE(storage::repos::upsert_listing(
        **lock, project, stored, storage::repos::ListingSource::Public, clock_->now()));
  }
  EXPECT_EQ(load_market_listing(*engine_, project, quor_core::Store::Apple, "GB"), stored);

  // With no French listing stored, the result is still a value: an empty listing carrying the
  // market's locale and no title.
  auto french = load_market_listing(*engine_, project, quor_core::Store::Apple, "fr");
  ASSERT_TRUE(french.has_value());
  EXPECT_EQ(french->locale, "fr-FR");
  EXPECT_FALSE(french->title.has_value());

  // An unknown market code is refused rather than answered with an empty listing.
  EXPECT_EQ(load_market_listing(*engine_, project, quor_core::Store::Apple, "zz").error(),
            ApiError::invalid_input("unknown market \"zz\""));
}

}  // namespace
}  // namespace engine
