/*
 * Checks the connection layer: binding values and reading them back, strict column conversions
 * with their error texts, timestamp range handling, the cache of prepared statements and the JSON
 * column writer. Statements come from sql_of(conn()), either fresh through prepare or reused
 * through prepare_cached, which gives a second user of the same text a statement of its own.
 * StatementCache is also exercised directly against an in-memory SQLite database to show it keeps
 * at most kCapacity statements and drops the least recently used.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "libs/storage/tests/storage_fixture.h"
#include "storage/json_column.h"
#include "storage/own/sql_access.h"
#include "storage/repos/projects.h"
#include "storage/row.h"
#include "storage/statement.h"
#include "storage/statement_cache.h"

#include <sqlite3.h>
#include <nlohmann/json.hpp>

namespace storage {
namespace {

using quor_core::CheckSchedule;

class ConnectionTest : public testing::StorageTest {
 protected:
  // Reads column 0 of a one-row query as T.
  template <typename T>
  std::expected<T, StorageError> read(std::string_view sql) {
    // Unwraps the row so callers see only the column value or the conversion error.
    auto row =
        TRY(sql_of(conn()).query_one(sql, [](const Row& r) { return r.template get<T>(0); }));
    return *row;
  }
};

TEST_F(ConnectionTest, ValuesRoundTripThroughBindAndColumn) {
  const auto time = quor_core::from_unix_millis(1'700'000'000'123);
  const Blob bytes = {std::byte{0}, std::byte{0xff}};
  // Eight parameters, one per type the binder handles, are selected straight back and read in the
  // same order.
  auto stmt = sql_of(conn()).prepare("SELECT ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8").value();
  auto row = stmt.query_one(
      [&](const Row& r) -> std::expected<bool, StorageError> {
        EXPECT_EQ(TRY(r.get<std::int64_t>(0)), -5);
        EXPECT_EQ(TRY(r.get<double>(1)), 2.5);
        // An empty string_view reads back as empty text, not NULL, while the empty optional reads
        // as NULL.
        EXPECT_EQ(TRY(r.get<std::string>(2)), "");
        EXPECT_EQ(TRY(r.get<std::optional<std::string>>(3)), std::nullopt);
        EXPECT_EQ(TRY(r.get<Blob>(4)).size(), 2u);
        EXPECT_EQ(TRY(r.get<quor_core::TimePoint>(5)), time);
        EXPECT_EQ(TRY(r.get<CheckSchedule>(6)), CheckSchedule::Biweekly);
        EXPECT_TRUE(TRY(r.get<bool>(7)));
        return true;
      },
      -5, 2.5, std::string_view(), std::optional<std::string>(), bytes, time,
      CheckSchedule::Biweekly, true);
  ASSERT_TRUE(row) << row.error().message();
  EXPECT_TRUE(*row);
}

TEST_F(ConnectionTest, ColumnReadsAreStrict) {
  // Each failure must be a Database error with the exact message naming the column.
  const auto fails = [&](auto result, std::string_view message) {
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().template is<StorageError::Database>());
    EXPECT_EQ(result.error().message(), message);
  };
  fails(read<std::int64_t>("SELECT 'x'"),
        "database error: conversion failed at column 0: expected INTEGER, found TEXT");
  fails(read<std::string>("SELECT NULL"),
        "database error: conversion failed at column 0: expected TEXT, found NULL");
  // Bytes that are not valid UTF-8 fail the text read even when cast to TEXT.
  fails(read<std::string>("SELECT CAST(x'ff' AS TEXT)"),
        "database error: conversion failed at column 0: invalid UTF-8 text");
  fails(read<repos::ProjectKind>("SELECT 'app'"),
        "database error: conversion failed at column 0: unknown ProjectKind value 'app'");
  fails(read<quor_core::Store>("SELECT 'ios'"),
        "database error: conversion failed at column 0: unknown store 'ios'");
  fails(sql_of(conn()).query_one("SELECT 1", [](const Row& r) { return r.get<std::int64_t>(1); }),
        "database error: conversion failed at column 1: no such column");
}

TEST_F(ConnectionTest, TimestampsOutsideTheRangeReadAsTheEpoch) {
  // Both 64-bit extremes fall outside the TimePoint range and read as the default time rather than
  // failing.
  EXPECT_EQ(read<quor_core::TimePoint>("SELECT 9223372036854775807").value(),
            quor_core::TimePoint{});
  EXPECT_EQ(read<quor_core::TimePoint>("SELECT -9223372036854775808").value(),
            quor_core::TimePoint{});
}

// outer stops after its first row for 2; inner, bound to 1, still gets all three rows and leaves
// outer's current row untouched. Once both are gone, again binds 3 and gets only 3, so no bound
// value or position carries over.
TEST_F(ConnectionTest, CachedStatementsStartFreshAndNeverShareAUser) {
  constexpr std::string_view kSql =
      "SELECT column1 FROM (VALUES (1), (2), (3)) WHERE column1 >= ?1 ORDER BY column1";
  const auto first = [](const Row& r) { return r.get<std::int64_t>(0); };
  {
    auto outer = sql_of(conn()).prepare_cached(kSql).value();
    ASSERT_TRUE(outer.start(2));
    ASSERT_TRUE(outer.step().value());  // left in the middle of its rows
    // The same text while the first is in use gets a statement of its own.
    auto inner = sql_of(conn()).prepare_cached(kSql).value();
    EXPECT_EQ(inner.query_all(first, 1).value().size(), 3u);
    EXPECT_EQ(outer.row().get<std::int64_t>(0).value(), 2);
  }
  auto again = sql_of(conn()).prepare_cached(kSql).value();
  EXPECT_EQ(again.query_all(first, 3).value(), std::vector<std::int64_t>{3});
}

TEST(StatementCache, DropsTheLeastRecentlyUsedBeyondItsCapacity) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  {
    StatementCache cache;
    // take removes a cached statement or gives null, in which case a new one is prepared;
    // give_back then stores it as the most recent.
    const auto give_back = [&](const std::string& sql) {
      sqlite3_stmt* stmt = cache.take(sql);
      if (stmt == nullptr) {
        ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK);
      }
      cache.give_back(stmt);
    };
    constexpr int kFull = StatementCache::kCapacity;
    const auto select = [](int n) { return "SELECT " + std::to_string(n); };
    // Filling kFull plus 4 statements drops SELECT 0 to 3 and keeps 4 through kFull+3.
    for (int i = 0; i < kFull + 4; ++i) give_back(select(i));
    EXPECT_EQ(cache.size(), StatementCache::kCapacity);
    give_back(select(4));          // the oldest kept one becomes the most recent
    give_back(select(kFull + 4));  // so 5 goes
    EXPECT_EQ(cache.take(select(3)), nullptr);
    EXPECT_EQ(cache.take(select(5)), nullptr);
    sqlite3_stmt* kept = cache.take(select(4));
    ASSERT_NE(kept, nullptr);
    // The taken statement is no longer held by the cache, so it is finalized here; the inner scope
    // ends the cache before the database is closed.
    sqlite3_finalize(kept);
  }
  sqlite3_close(db);
}

TEST(JsonColumn, WritesCompactTextAndReportsUnwritableValues) {
  EXPECT_EQ(json_column_text(nlohmann::json{{"a", 1}, {"b", {true, nullptr}}}).value(),
            R"({"a":1,"b":[true,null]})");
  // A string holding the byte 0xff is not valid UTF-8, so writing it fails with a json error.
  auto bad = json_column_text(nlohmann::json("\xff"));
  ASSERT_FALSE(bad);
  EXPECT_TRUE(bad.error().message().starts_with("json error: ")) << bad.error().message();
}

}  // namespace
}  // namespace storage
