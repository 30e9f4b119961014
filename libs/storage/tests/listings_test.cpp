/*
 * Tests for the listing repository, each run against the Apple project that SetUp inserts. They
 * cover three things: an upsert keyed by trimmed locale replaces every text and the source, rows
 * list in byte order of locale, and a blank locale, an unknown project or an unknown stored source
 * text is refused.
 */
#include <gtest/gtest.h>

#include "libs/storage/tests/storage_fixture.h"
#include "storage/own/sql_access.h"
#include "storage/repos/listings.h"
#include "storage/repos/projects.h"

namespace storage::repos {
namespace {

using storage::testing::ok;

using storage::testing::kT1;
using storage::testing::kT2;

// Sets only the locale and leaves every text at its default, so each test fills in just the fields
// it checks.
quor_core::Listing in_locale(std::string locale) {
  quor_core::Listing listing;
  listing.locale = std::move(locale);
  return listing;
}

class ListingsTest : public storage::testing::StorageTest {
 protected:
  // A listing must belong to an existing project, since project id 999 is refused below, so each
  // test starts with one.
  void SetUp() override {
    auto p = insert_project(
        conn(),
        NewProject(quor_core::Store::Apple, ProjectKind::Mine, "App", "us").with_store_app_id("1"),
        kT1);
    ASSERT_TRUE(p) << p.error().message();
    project_ = p->id;
  }
  std::int64_t project_ = 0;
};

TEST_F(ListingsTest, UpsertReplacesEveryTextAndTheSource) {
  quor_core::Listing listing = in_locale(" en-US ");
  listing.title = "Photo";
  listing.subtitle = "Edit photos";
  const ListingRow first =
      upsert_listing(conn(), project_, listing, ListingSource::Public, kT1).value();
  EXPECT_EQ(first.listing.locale, "en-US");
  EXPECT_EQ(first.listing.subtitle, "Edit photos");
  EXPECT_EQ(first.source, ListingSource::Public);

  listing.title = "Photo Pro";
  // Clearing the subtitle checks that the second upsert writes every field: an absent text
  // replaces the stored one instead of keeping it.
  listing.subtitle.reset();
  const ListingRow second =
      upsert_listing(conn(), project_, listing, ListingSource::Console, kT2).value();
  EXPECT_EQ(second.listing.title, "Photo Pro");
  EXPECT_EQ(second.listing.subtitle, std::nullopt);
  EXPECT_EQ(second.source, ListingSource::Console);
  EXPECT_EQ(second.fetched_at, kT2);
  EXPECT_EQ(list_listings(conn(), project_).value().size(), 1u);
  EXPECT_EQ(get_listing(conn(), project_, "en-US").value()->listing.title, "Photo Pro");
  // A locale with no row reads as an empty optional, not as an error.
  EXPECT_EQ(get_listing(conn(), project_, "de-DE").value(), std::nullopt);
}

TEST_F(ListingsTest, LocalesAreExactKeysInByteOrder) {
  for (const char* locale : {"en-us", "en-US", "de-DE"}) {
    ASSERT_TRUE(upsert_listing(conn(), project_, in_locale(locale), ListingSource::Public, kT1));
  }
  std::vector<std::string> locales;
  for (const ListingRow& row : ok(list_listings(conn(), project_)))
    locales.push_back(row.listing.locale);
  // Case variants stay separate keys, and sorting is by bytes: 'de' sorts before 'en', and 'U'
  // (0x55) sorts before 'u' (0x75).
  EXPECT_EQ(locales, (std::vector<std::string>{"de-DE", "en-US", "en-us"}));
}

TEST_F(ListingsTest, BadLocaleOrProjectWritesNothing) {
  EXPECT_EQ(upsert_listing(conn(), project_, in_locale("  "), ListingSource::Public, kT1)
                .error()
                .message(),
            "invalid input: listing locale must not be empty");
  // Project 999 has no row, so the write fails as a constraint violation, and neither bad call
  // leaves a row.
  auto orphan = upsert_listing(conn(), 999, in_locale("en-US"), ListingSource::Public, kT1);
  ASSERT_FALSE(orphan);
  EXPECT_TRUE(orphan.error().is_constraint_violation());
  EXPECT_TRUE(list_listings(conn(), project_).value().empty());

  // With CHECK constraints off, the raw UPDATE can store a source text the enum does not know, so
  // the read itself has to reject it.
  ASSERT_TRUE(sql_of(conn()).execute_batch("PRAGMA ignore_check_constraints = ON"));
  ASSERT_TRUE(upsert_listing(conn(), project_, in_locale("en-US"), ListingSource::Public, kT1));
  ASSERT_TRUE(sql_of(conn()).execute("UPDATE listings SET source = 'store'"));
  EXPECT_NE(get_listing(conn(), project_, "en-US")
                .error()
                .message()
                .find("unknown ListingSource value 'store'"),
            std::string::npos);
}

}  // namespace
}  // namespace storage::repos
