/*
 * Opens a migrated database in the test's temporary folder and holds its writer lock for the whole
 * test. Also provides one-integer queries and project inserts that report failures through gtest.
 */
#include "libs/storage/tests/storage_fixture.h"

#include "storage/own/sql_access.h"
#include "storage/repos/projects.h"
#include "storage/row.h"

namespace storage::testing {

// Returns -1 when the query fails or finds no row.
std::int64_t query_int(Connection& conn, std::string_view sql) {
  auto value = sql_of(conn).query_one(sql, [](const Row& row) { return row.get<std::int64_t>(0); });
  EXPECT_TRUE(value.has_value()) << value.error().message();
  return value && *value ? **value : -1;
}

// A failed open is reported, and value() then throws, which ends the test.
StorageTest::StorageTest() {
  auto opened = open_database(database_file(dir_.path()));
  if (!opened) ADD_FAILURE() << opened.error().message();
  db_.emplace(std::move(opened).value());
  lock_.emplace(db_->lock().value());
}

// Inserts a Mine project named "App" in "us" at time zero. Returns 0 when the insert fails.
std::int64_t StorageTest::add_project(std::string_view store_app_id, quor_core::Store store) {
  const auto project = repos::NewProject(store, repos::ProjectKind::Mine, "App", "us")
                           .with_store_app_id(std::string(store_app_id));
  auto inserted = repos::insert_project(conn(), project, quor_core::TimePoint{});
  EXPECT_TRUE(inserted) << inserted.error().message();
  return inserted ? inserted->id : 0;
}

}  // namespace storage::testing
