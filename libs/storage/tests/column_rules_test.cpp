/*
 * Checks the rules that turn stored column values into typed values and back: exact YYYY-MM-DD day
 * text, days_before stopping at the earliest day, unsigned 32-bit range checks, JSON text columns,
 * and the SQL text helpers for column lists and numbered placeholders. Failed conversions surface
 * as database errors naming the column and the reason.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "libs/storage/tests/storage_fixture.h"
#include "storage/day.h"
#include "storage/json_column.h"
#include "storage/own/sql_access.h"
#include "storage/row.h"
#include "storage/sql_text.h"

namespace storage {
namespace {

using namespace std::chrono_literals;

class ColumnRulesTest : public testing::StorageTest {
 protected:
  // Runs a one-row query and flags an error or an empty result; callers dereference twice, once
  // for the expected and once for the row.
  template <typename Map>
  auto read(std::string_view sql, Map map) {
    auto row = sql_of(conn()).query_one(sql, map);
    EXPECT_TRUE(row && *row) << (row ? "no row" : row.error().message());
    return row;
  }
};

// Years print with four digits; parsing accepts only zero-padded real dates, so 2023-02-29 fails
// as 2023 is not a leap year, as do a one-digit month, a trailing space, slashes, a sign and extra
// text.
TEST(Day, FormatsAndParsesOnlyExactDates) {
  EXPECT_EQ(format_day(2024y / 5 / 1), "2024-05-01");
  EXPECT_EQ(format_day(std::chrono::year(7) / 1 / 31), "0007-01-31");
  EXPECT_EQ(parse_day_column("2024-02-29"), 2024y / 2 / 29);
  for (const char* bad : {"2023-02-29", "2024-5-01", "2024-05-01 ", "2024/05/01", "+024-05-01",
                          "2024-13-01", "", "20240501xx"}) {
    EXPECT_EQ(parse_day_column(bad), std::nullopt) << bad;
  }
}

TEST(Day, DaysBeforeStopsAtTheEarliestDay) {
  // One day before 1 March 2024 is the leap day; subtracting more days than lie before the
  // earliest year gives year::min() on 1 January instead of wrapping.
  EXPECT_EQ(days_before(std::chrono::sys_days(2024y / 3 / 1), 1), 2024y / 2 / 29);
  EXPECT_EQ(days_before(std::chrono::sys_days(2024y / 3 / 1), 0), 2024y / 3 / 1);
  EXPECT_EQ(days_before(std::chrono::sys_days(2024y / 3 / 1), 4'294'967'295u),
            std::chrono::year::min() / 1 / 1);
}

TEST_F(ColumnRulesTest, DayColumnsFailOnTextThatIsNotADate) {
  const auto day = [](const Row& r) { return read_day_column(r, 0); };
  EXPECT_EQ(**read("SELECT '2024-05-31'", day), 2024y / 5 / 31);
  // Day 32 is rejected by the read rather than rolled into June.
  auto bad = sql_of(conn()).query_one("SELECT '2024-05-32'", day);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message(),
            "database error: conversion failed at column 0: invalid day '2024-05-32'");
}

TEST_F(ColumnRulesTest, Unsigned32BitColumnsRefuseValuesOutsideTheRange) {
  const auto u32 = [](const Row& r) { return r.get<std::uint32_t>(0); };
  // Both ends of 0..4294967295 read; one past either end, and a real number, fail.
  EXPECT_EQ(**read("SELECT 4294967295", u32), 4294967295u);
  EXPECT_EQ(**read("SELECT 0", u32), 0u);
  for (const auto& [sql, message] : std::vector<std::pair<std::string, std::string>>{
           {"SELECT 4294967296", "integer 4294967296 out of range 0..4294967295"},
           {"SELECT -1", "integer -1 out of range 0..4294967295"},
           {"SELECT 1.5", "expected INTEGER, found REAL"}}) {
    auto result = sql_of(conn()).query_one(sql, u32);
    ASSERT_FALSE(result) << sql;
    EXPECT_EQ(result.error().message(),
              "database error: conversion failed at column 0: " + message);
  }
}

TEST_F(ColumnRulesTest, JsonColumnsReturnTheStoredTextOrFailWhenItIsNotJson) {
  const auto optional_json = [](const Row& r) {
    return read_json_column<std::optional<std::string>>(r, 0);
  };
  // The stored text is returned unchanged, NULL reads as empty, and text that is not JSON fails.
  EXPECT_EQ(**read(R"(SELECT '{"a":[1,2]}')", optional_json), R"({"a":[1,2]})");
  EXPECT_EQ(**read("SELECT NULL", optional_json), std::nullopt);
  auto bad = sql_of(conn()).query_one("SELECT '{a:1}'",
                                      [](const Row& r) { return read_json_column(r, 0); });
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message(),
            "database error: conversion failed at column 0: invalid JSON text");
}

TEST(SqlTextTest, PrefixPutsTheAliasBeforeEveryColumnButTheFirst) {
  // Only the first column stays bare: id, store becomes id, s.store.
  EXPECT_EQ(prefix_column_list("id, store, country", "s"), "id, s.store, s.country");
}

TEST_F(ColumnRulesTest, PlaceholderListsBindRunTimeParameterLists) {
  // placeholder_list(count, first) numbers count placeholders from first: 3 from 4 gives ?4, ?5,
  // ?6.
  EXPECT_EQ(placeholder_list(3, 4), "?4, ?5, ?6");
  EXPECT_EQ(placeholder_list(1, 1), "?1");
  // Two placeholders from 1 bind a and c, so 2 of the three values match.
  auto stmt = sql_of(conn())
                  .prepare("SELECT count(*) FROM (VALUES ('a'), ('b'), ('c')) WHERE column1 IN (" +
                           placeholder_list(2, 1) + ")")
                  .value();
  ASSERT_TRUE(stmt.start());
  ASSERT_TRUE(stmt.bind_at(1, std::string("a")));
  ASSERT_TRUE(stmt.bind_at(2, std::string("c")));
  ASSERT_TRUE(stmt.step().value());
  EXPECT_EQ(stmt.row().get<std::int64_t>(0).value(), 2);
}

}  // namespace
}  // namespace storage
