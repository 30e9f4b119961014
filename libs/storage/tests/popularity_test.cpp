/*
 * Tests for the popularity repository, which holds scores per store, country, phrase and source,
 * and one account per popularity source. A batch upsert trims the phrase and trims and lowercases
 * the country. It matches a phrase regardless of case, replaces the row of an existing search and
 * source, and writes nothing at all if any score in the call is invalid. Reads trim and check
 * their inputs, and they fail on stored source texts or scores outside their ranges. Accounts keep
 * a trimmed label and a keychain reference that no two sources may share.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "libs/storage/tests/storage_fixture.h"
#include "storage/own/sql_access.h"
#include "storage/repos/popularity.h"

namespace storage::repos {
namespace {

using quor_core::PopularitySource;
using quor_core::Store;
using storage::testing::ok;
using storage::testing::query_int;

using storage::testing::kT1;
using storage::testing::kT2;

// Builds an Apple score with a default raw value and time, so most cases vary only country,
// phrase, source and score.
PopularityScore score(std::string country, std::string phrase, PopularitySource source,
                      std::uint8_t value, double raw = 1.5, quor_core::TimePoint at = kT1) {
  return PopularityScore{
      {Store::Apple, std::move(country)}, std::move(phrase), source, value, raw, at};
}

class PopularityTest : public storage::testing::StorageTest {
 protected:
  // Counts every stored score row, across all stores and sources.
  std::int64_t scores() { return query_int(conn(), "SELECT count(*) FROM popularity"); }
};

TEST_F(PopularityTest, ScoresAreStoredTrimmedAndOnePerSearchAndSource) {
  const std::vector<PopularityScore> first = {
      score(" US ", "Sleep Timer", PopularitySource::AppleAds, 0, -3.0),
      score("us", "  timer  ", PopularitySource::Imported, 100, 0.0),
      score("us", "sleep timer", PopularitySource::Imported, 40),
  };
  // The bounds 0 and 100 are accepted, as are a negative and a zero raw value, and the call
  // returns the number of scores written.
  EXPECT_EQ(ok(upsert_popularity_scores(conn(), first)), 3u);
  // The same search and source as the first row, in other case and at kT2, so this replaces that
  // row's score, raw value and time.
  const std::vector<PopularityScore> again = {
      score("us", "sleep timer", PopularitySource::AppleAds, 70, 9.0, kT2)};
  ASSERT_TRUE(upsert_popularity_scores(conn(), again));
  // Still three rows: the new score replaced a row rather than adding one.
  EXPECT_EQ(scores(), 3);

  const auto sleep = ok(popularity_for_phrase(conn(), Store::Apple, " US", " SLEEP timer "));
  ASSERT_EQ(sleep.size(), 2u);
  // One row per search and source; a case twin keeps the phrase first stored.
  EXPECT_EQ(sleep[0], score("us", "Sleep Timer", PopularitySource::AppleAds, 70, 9.0, kT2));
  EXPECT_EQ(sleep[1].source, PopularitySource::Imported);
  EXPECT_EQ(sleep[1].phrase, "sleep timer");  // each source has its own row

  // Only the two Imported scores come back, and the AppleAds row is left out.
  const auto imported = ok(popularity_by_source(conn(), PopularitySource::Imported));
  ASSERT_EQ(imported.size(), 2u);
  EXPECT_EQ(imported[0].phrase, "sleep timer");
  EXPECT_EQ(imported[1].phrase, "timer");
  EXPECT_EQ(imported[1].score, 100);
  EXPECT_TRUE(ok(popularity_for_phrase(conn(), Store::Google, "us", "timer")).empty());
  // A read checks the country code as a write does, returning an error rather than an empty list.
  EXPECT_EQ(popularity_for_phrase(conn(), Store::Apple, "usa", "timer").error().message(),
            "invalid input: invalid country code 'usa'");
  // An empty batch writes nothing and reports 0.
  EXPECT_EQ(ok(upsert_popularity_scores(conn(), {})), 0u);
}

TEST_F(PopularityTest, OneBadScoreLeavesNoScoreOfTheCall) {
  struct Case {
    PopularityScore bad;
    std::string message;
  };
  const std::vector<Case> cases = {
      {score("us", "c", PopularitySource::AppleAds, 101),
       "invalid input: popularity score must be 0..=100"},
      {score("us", "c", PopularitySource::AppleAds, 5, std::nan("")),
       "invalid input: popularity raw value must be finite"},
      {score("us", "c", PopularitySource::AppleAds, 5, -std::numeric_limits<double>::infinity()),
       "invalid input: popularity raw value must be finite"},
      {score("usa", "c", PopularitySource::AppleAds, 5),
       "invalid input: invalid country code 'usa'"},
      {score("us", "   ", PopularitySource::AppleAds, 5),
       "invalid input: phrase must not be empty"},
  };
  // The two valid scores come first, so an empty table afterwards shows the whole call wrote
  // nothing, not just that the bad score was skipped.
  for (const Case& c : cases) {
    const std::vector<PopularityScore> list = {score("us", "a", PopularitySource::AppleAds, 1),
                                               score("us", "b", PopularitySource::AppleAds, 2),
                                               c.bad};
    auto result = upsert_popularity_scores(conn(), list);
    ASSERT_FALSE(result) << c.message;
    EXPECT_EQ(result.error().message(), c.message);
    EXPECT_EQ(scores(), 0) << c.message;
  }
}

TEST_F(PopularityTest, StoredTextsOutsideTheirListsFailTheRead) {
  // With CHECK constraints off, raw SQL stores a source outside the enum and a score of 300, which
  // fits neither 0..=100 nor a uint8_t.
  ASSERT_TRUE(sql_of(conn()).execute_batch(
      "PRAGMA ignore_check_constraints = ON;"
      "INSERT INTO popularity (store, country, phrase, source, score, raw, fetched_at) VALUES "
      "('apple', 'us', 'a', 'astro', 5, 1, 0), ('apple', 'us', 'b', 'imported', 300, 1, 0)"));
  EXPECT_NE(popularity_for_phrase(conn(), Store::Apple, "us", "a")
                .error()
                .message()
                .find("unknown popularity source 'astro'"),
            std::string::npos);
  EXPECT_NE(
      popularity_for_phrase(conn(), Store::Apple, "us", "b").error().message().find("out of range"),
      std::string::npos);
}

TEST_F(PopularityTest, AccountsAreReplacedPerSourceAndKeepOnlyAReference) {
  // Label and reference carry blanks that the upsert trims, while the identity keeps them as
  // given.
  NewAccount account{"  Ads team  ", " ref-1 ", " id with blanks "};
  const PopularityAccount first =
      ok(upsert_popularity_account(conn(), PopularitySource::GoogleAdsPlanner, account, kT1));
  EXPECT_EQ(first.label, "Ads team");
  EXPECT_EQ(first.keychain_ref, "ref-1");
  EXPECT_EQ(first.identity, " id with blanks ");
  EXPECT_EQ(first.status, std::nullopt);
  EXPECT_EQ(first.created_at, kT1);
  EXPECT_EQ(first.updated_at, kT1);

  // Setting a status also records its time as last_tested_at.
  ASSERT_TRUE(set_popularity_account_status(conn(), PopularitySource::GoogleAdsPlanner, "ok", kT2));
  const PopularityAccount tested =
      ok(get_popularity_account(conn(), PopularitySource::GoogleAdsPlanner)).value();
  EXPECT_EQ(tested.status, "ok");
  EXPECT_EQ(tested.last_tested_at, kT2);

  const quor_core::TimePoint t3 = quor_core::from_unix_millis(3'000);
  // A second upsert for the same source keeps the id, created_at and last_tested_at. It replaces
  // label, reference and identity and clears the tested status.
  const PopularityAccount second = ok(upsert_popularity_account(
      conn(), PopularitySource::GoogleAdsPlanner, {"Renamed", "ref-2", std::nullopt}, t3));
  EXPECT_EQ(second.id, first.id);
  EXPECT_EQ(second.created_at, kT1);
  EXPECT_EQ(second.updated_at, t3);
  EXPECT_EQ(second.last_tested_at, kT2);
  EXPECT_EQ(second.label, "Renamed");
  EXPECT_EQ(second.identity, std::nullopt);
  EXPECT_EQ(second.status, std::nullopt);

  // An empty identity is stored as an empty string, distinct from no identity.
  ASSERT_TRUE(
      upsert_popularity_account(conn(), PopularitySource::AppleAds, {"A", "ref-a", ""}, kT1));
  const auto all = ok(list_popularity_accounts(conn()));
  ASSERT_EQ(all.size(), 2u);
  // GoogleAdsPlanner lists first, then AppleAds.
  EXPECT_EQ(all[0].source, PopularitySource::GoogleAdsPlanner);
  EXPECT_EQ(all[1].identity, "");

  // ref-a already belongs to the AppleAds account, so another source cannot reuse that keychain
  // reference.
  auto shared_ref = upsert_popularity_account(conn(), PopularitySource::Imported,
                                              {"I", "ref-a", std::nullopt}, kT1);
  ASSERT_FALSE(shared_ref);
  EXPECT_TRUE(shared_ref.error().is_constraint_violation());
}

TEST_F(PopularityTest, AccountErrors) {
  // A source with no account reads as an empty optional, but setting its status is a not-found
  // error.
  EXPECT_EQ(ok(get_popularity_account(conn(), PopularitySource::Imported)), std::nullopt);
  EXPECT_EQ(set_popularity_account_status(conn(), PopularitySource::Imported, "ok", kT1)
                .error()
                .message(),
            "popularity account imported not found");
  // A label of ' ' and a reference of a tab are both refused once trimmed.
  EXPECT_EQ(upsert_popularity_account(conn(), PopularitySource::AppleAds, {" ", "r", {}}, kT1)
                .error()
                .message(),
            "invalid input: account label must not be empty");
  EXPECT_EQ(upsert_popularity_account(conn(), PopularitySource::AppleAds, {"l", "\t", {}}, kT1)
                .error()
                .message(),
            "invalid input: keychain reference must not be empty");
}

}  // namespace
}  // namespace storage::repos
