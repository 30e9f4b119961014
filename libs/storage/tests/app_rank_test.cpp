/*
 * Checks that the app_rank SQL function gives the same rank, or fails with the same error, as a
 * json_each subquery that finds the 1-based position of the first array element equal to the app
 * id. Each case is written into a temporary one-row table and read by both queries in turn.
 * plain_id_position is checked to read only arrays of plain strings.
 */
#include <gtest/gtest.h>

#include "libs/storage/tests/storage_fixture.h"
#include "storage/app_rank.h"
#include "storage/own/sql_access.h"

namespace storage {
namespace {

using testing::ok;

// app_rank beside the json_each statement it stands for, over a TEXT
// column as the project's store app id is one.
class AppRankTest : public testing::StorageTest {
 protected:
  void SetUp() override {
    // ids has no declared type, so bound text stays text; app is TEXT, like the projects' store
    // app id.
    ASSERT_TRUE(sql_of(conn()).execute_batch("CREATE TEMP TABLE pages (ids, app TEXT)"));
  }
  using Ranks = std::pair<std::optional<std::int64_t>, std::optional<std::int64_t>>;
  // Rewrites the single row, then reads the rank both ways; the fast query fills only the first
  // column and the reference query only the second, so one mapper serves both.
  std::expected<Ranks, StorageError> ranks(std::optional<std::string> ids,
                                           std::optional<std::string> app) {
    TRY(sql_of(conn()).execute("DELETE FROM pages"));
    TRY(sql_of(conn()).execute("INSERT INTO pages VALUES (?1, ?2)", ids, app));
    const auto read = [](const Row& row) -> std::expected<Ranks, StorageError> {
      return Ranks{TRY(row.get<std::optional<std::int64_t>>(0)),
                   TRY(row.get<std::optional<std::int64_t>>(1))};
    };
    auto fast = TRY(sql_of(conn()).query_one("SELECT app_rank(ids, app), NULL FROM pages", read));
    auto plain = TRY(sql_of(conn()).query_one(
        "SELECT NULL, (SELECT CAST(j.key AS INTEGER) + 1 FROM json_each(pages.ids) j WHERE "
        "j.value = pages.app LIMIT 1) FROM pages",
        read));
    // Both queries read the one row just inserted, so both optionals hold a value here.
    return Ranks{fast->first, plain->second};
  }
};

TEST_F(AppRankTest, GivesWhatJsonEachGives) {
  struct Case {
    std::optional<std::string> ids, app;
    std::optional<std::int64_t> rank;
  };
  const std::vector<Case> cases = {
      {R"(["a","b","me"])", "me", 3},
      {R"(["me","x","me"])", "me", 1},
      {R"(["a","me"])", "me", 2},
      {R"(["mee","a"])", "me", std::nullopt},
      {"[]", "me", std::nullopt},
      {" [ \"a\" ,\n\"me\" ]\t", "me", 2},
      {R"(["é","ünï"])", "ünï", 2},
      {R"(["m\u0065"])", "me", 1},
      {R"(["a\"b","me"])", "me", 2},
      {R"(["a\"b","me"])", "a\"b", 1},
      {R"([123,"me"])", "123",
       std::nullopt},  // a number is not the text        {R"([123,"me"])", "me", 2},
      {R"(["123"])", "123", 1},
      {"[1.5,2]", "2", std::nullopt},
      {R"([null,true,"me"])", "me", 3},
      {R"([["me"],"me"])", "me", 2},
      {R"({"x":"me"})", "me", 1},
      {R"("me")", "me", std::nullopt},
      {std::nullopt, "me", std::nullopt},
      {R"(["me"])", std::nullopt, std::nullopt},
      {R"(["me"])", "", std::nullopt},
      {R"(["","me"])", "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ids.value_or("NULL") + " / " + c.app.value_or("NULL"));
    const Ranks r = ok(ranks(c.ids, c.app));
    EXPECT_EQ(r.second, c.rank);
    // The reference query must give the expected rank, and app_rank must match it for every case.
    EXPECT_EQ(r.first, r.second);
  }
}

TEST_F(AppRankTest, MalformedIdsFailAsJsonEachFails) {
  for (const std::string ids : {R"(["me")", R"(["me"] x)", R"(["me",])", "['me']", "[\"a\tb\"]"}) {
    SCOPED_TRACE(ids);
    ASSERT_TRUE(sql_of(conn()).execute("DELETE FROM pages"));
    ASSERT_TRUE(sql_of(conn()).execute("INSERT INTO pages VALUES (?1, 'me')", ids));
    const auto rank = [](const Row& row) { return row.get<std::optional<std::int64_t>>(0); };
    auto fast = sql_of(conn()).query_one("SELECT app_rank(ids, app) FROM pages", rank);
    auto plain = sql_of(conn()).query_one(
        "SELECT (SELECT CAST(j.key AS INTEGER) + 1 FROM json_each(pages.ids) j WHERE j.value = "
        "pages.app LIMIT 1) FROM pages",
        rank);
    // For each malformed list both reads must fail, and their messages must be the same.
    ASSERT_FALSE(plain);
    ASSERT_FALSE(fast);
    EXPECT_EQ(fast.error().message(), plain.error().message());
  }
}

TEST(PlainIdPosition, ReadsOnlyArraysOfPlainStrings) {
  // A found id gives its 1-based position, an absent one gives 0, and anything that is not an
  // array of unescaped strings gives none, as the loop's cases check.
  EXPECT_EQ(plain_id_position(R"(["a","me"])", "me"), 2u);
  EXPECT_EQ(plain_id_position(R"(["a"])", "me"), 0u);
  EXPECT_EQ(plain_id_position("[]", "me"), 0u);
  for (std::string_view other : {"", "[", "[1]", R"(["\u0061"])", R"(["a"]])", R"(["a",])",
                                 R"({"a":"me"})", "[\"a\x01\"]", "\x0b[]"}) {
    EXPECT_EQ(plain_id_position(other, "me"), std::nullopt) << other;
  }
}

}  // namespace
}  // namespace storage
