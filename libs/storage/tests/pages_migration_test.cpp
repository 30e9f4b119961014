// The rebuild of the stored search pages on a populated version-4 file.
#include <gtest/gtest.h>

#include "libs/storage/tests/storage_fixture.h"
#include "storage/db.h"
#include "storage/own/sql_access.h"
#include "storage/row.h"
#include "storage/schema.h"

namespace storage {
namespace {

using testing::query_int;
using testing::TempDir;

// Every stored page as one text, in id order.
std::vector<std::string> page_rows(Connection& conn) {
  // ifnull shows a NULL volume or difficulty as the text 'null'; without it, SQLite's || would
  // make the whole row text NULL.
  return sql_of(conn)
      .query_all(
          "SELECT id || '|' || store || '|' || country || '|' || phrase || '|' || day || '|' || "
          "result_ids || '|' || top || '|' || ifnull(volume, 'null') || '|' || "
          "ifnull(difficulty, 'null') || '|' || checked_at FROM serp_snapshots ORDER BY id",
          [](const Row& row) { return row.get<std::string>(0); })
      .value();
}

TEST(PagesMigration, KeepsEveryRowAndItsIdAndAddsTheIndexes) {
  TempDir dir;
  const auto file = database_file(dir.path());
  std::vector<std::string> before;
  {
    // Builds a version-4 file with a raw connection. It applies the first four migrations, sets
    // user_version to 4 and fills projects, keywords, pages and a rank alert, and the connection
    // goes out of scope before open_database opens the file.
    auto conn = Connection::open(file).value();
    for (std::uint32_t v = 1; v <= 4; ++v)
      ASSERT_TRUE(sql_of(conn).execute_batch(schema_migrations()[v - 1]));
    // The pages mix 'Sleep' and 'sleep' on different days with a NULL volume and difficulty, so
    // the rebuild must keep ids 3, 9 and 12, the case variants and the NULLs exactly.
    ASSERT_TRUE(sql_of(conn).execute_batch(
        "PRAGMA user_version = 4;"
        "INSERT INTO projects (id, store, store_app_id, kind, name, main_country, created_at, "
        "updated_at) VALUES (1, 'apple', 'me', 'mine', 'App', 'us', 0, 0);"
        "INSERT INTO keywords (id, project_id, label, source, section, created_at, updated_at) "
        "VALUES (7, 1, 'sleep', 'manual', 'listing', 0, 0);"
        "INSERT INTO serp_snapshots (id, store, country, phrase, day, result_ids, top, volume, "
        "difficulty, checked_at) VALUES "
        "(3, 'apple', 'us', 'Sleep', '2024-05-30', '[\"me\"]', '[{\"id\":\"me\"}]', 10, 20, 5),"
        "(9, 'apple', 'us', 'sleep', '2024-05-31', '[]', '[]', NULL, NULL, 6),"
        "(12, 'google', 'de', 'schlaf', '2024-05-31', '[\"a\",\"b\"]', '[]', 100, 0, 7);"
        "INSERT INTO rank_alerts (project_id, keyword_id, country, phrase, day, created_at) "
        "VALUES (1, 7, 'us', 'sleep', '2024-05-31', 0);"));
    before = page_rows(conn);
    ASSERT_EQ(before.size(), 3u);
  }
  // Opening through open_database runs the remaining migrations up to kSchemaVersion.
  auto db = open_database(file);
  ASSERT_TRUE(db) << db.error().message();
  auto conn = db->lock().value();
  EXPECT_EQ(read_user_version(*conn).value(), kSchemaVersion);
  // Whole row texts compare equal, so every column and every id survived; the keyword and rank
  // alert rows that reference the project are still there too.
  EXPECT_EQ(page_rows(*conn), before);
  EXPECT_EQ(query_int(*conn, "SELECT count(*) FROM keywords"), 1);
  EXPECT_EQ(query_int(*conn, "SELECT count(*) FROM rank_alerts"), 1);
  // sqlite_autoindex_serp_snapshots_1 is the index SQLite creates for a UNIQUE or PRIMARY KEY
  // constraint in the table definition, so the rebuilt table still declares one.
  EXPECT_EQ(query_int(*conn,
                      "SELECT count(*) FROM sqlite_schema WHERE name IN "
                      "('ix_serp_snapshots_points', 'ix_keywords_project', "
                      "'sqlite_autoindex_serp_snapshots_1')"),
            3);
  // The unique search and day, and the column checks, hold as before.
  EXPECT_FALSE(sql_of(*conn).execute(
      "INSERT INTO serp_snapshots (store, country, phrase, day, result_ids, top, checked_at) "
      "VALUES ('apple', 'us', 'SLEEP', '2024-05-31', '[]', '[]', 0)"));
  // The insert before this one stores 'SLEEP' on 2024-05-31, which matches the stored 'sleep' page
  // of that day only when case is ignored; this one is refused because '[' is not valid JSON for
  // result_ids.
  EXPECT_FALSE(sql_of(*conn).execute(
      "INSERT INTO serp_snapshots (store, country, phrase, day, result_ids, top, checked_at) "
      "VALUES ('apple', 'us', 'x', '2024-05-31', '[', '[]', 0)"));
  // integrity_check returns the single row 'ok' when it finds no problem in the file.
  const auto check = sql_of(*conn).query_one(
      "PRAGMA integrity_check", [](const Row& row) { return row.get<std::string>(0); });
  EXPECT_EQ(check.value(), "ok");
}

}  // namespace
}  // namespace storage
