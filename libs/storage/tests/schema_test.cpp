/*
 * Checks the rules that the migrated schema enforces on its own, using raw SQL that goes past
 * every repository. The fixture opens a fresh database for each test. SetUp then seeds one project
 * and one keyword, both with id 1, which the statements below refer to. One test sends rows that
 * are each expected to fail on a constraint, then rows that must still pass. The other test
 * deletes the seeded project and counts what remains.
 */
#include <gtest/gtest.h>

#include "libs/storage/tests/storage_fixture.h"
#include "storage/own/sql_access.h"

namespace storage {
namespace {

using testing::query_int;

class SchemaTest : public testing::StorageTest {
 protected:
  void SetUp() override {
    // Project 1 is an apple "mine" app with store app id '100', and keyword 1 is 'photo editor'
    // under it. The refused rows reuse that app id, reuse that label in another case, and use
    // these ids as foreign keys.
    ASSERT_TRUE(sql_of(conn()).execute_batch(
        "INSERT INTO projects (id, store, store_app_id, kind, name, main_country, created_at, "
        "updated_at) VALUES (1, 'apple', '100', 'mine', 'App', 'us', 0, 0);"
        "INSERT INTO keywords (id, project_id, label, source, section, created_at, updated_at) "
        "VALUES (1, 1, 'photo editor', 'manual', 'listing', 0, 0);"));
  }
};

TEST_F(SchemaTest, ColumnAndTableChecksRefuseBadRows) {
  // Texts of 201 and 4001 characters, for the label and brief statements below that must be
  // refused for their length.
  const std::string long_label(201, 'a');
  const std::string long_brief(4001, 'b');
  // Among them are a brainstorm project given a store app id, a mine project without one, a second
  // project on apple's app id '100', a blank name, a three-letter country, a label equal to
  // keyword 1's except for case, two terms for one keyword and country, a repeated rank alert, and
  // text columns holding broken JSON.
  const std::vector<std::string> refused = {
      "INSERT INTO projects (store, store_app_id, kind, name, main_country, created_at, "
      "updated_at) VALUES ('apple', '1', 'brainstorm', 'Idea', 'us', 0, 0)",
      "INSERT INTO projects (store, kind, name, main_country, created_at, updated_at) "
      "VALUES ('apple', 'mine', 'App', 'us', 0, 0)",
      "INSERT INTO projects (store, store_app_id, kind, name, main_country, created_at, "
      "updated_at) VALUES ('apple', '100', 'competitor', 'Same app', 'us', 0, 0)",
      "INSERT INTO projects (store, kind, name, main_country, created_at, updated_at) "
      "VALUES ('apple', 'brainstorm', '   ', 'us', 0, 0)",
      "INSERT INTO projects (store, kind, name, brief, main_country, created_at, updated_at) "
      "VALUES ('apple', 'brainstorm', 'Idea', '" +
          long_brief + "', 'us', 0, 0)",
      "INSERT INTO projects (store, kind, name, main_country, created_at, updated_at) "
      "VALUES ('apple', 'brainstorm', 'Idea', 'usa', 0, 0)",
      "INSERT INTO folders (name, created_at, updated_at) VALUES ('  ', 0, 0)",
      "INSERT INTO keywords (project_id, label, source, section, created_at, updated_at) "
      "VALUES (1, 'Photo Editor', 'manual', 'listing', 0, 0)",
      "INSERT INTO keywords (project_id, label, source, section, created_at, updated_at) "
      "VALUES (1, '" +
          long_label + "', 'manual', 'listing', 0, 0)",
      "INSERT INTO terms (keyword_id, country, phrase, source, created_at, updated_at) "
      "VALUES (1, 'us', 'a', 'manual', 0, 0), (1, 'us', 'b', 'manual', 0, 0)",
      "INSERT INTO rank_alerts (project_id, keyword_id, country, phrase, day, created_at) "
      "VALUES (1, 1, 'us', 'a', '2026-01-01', 0), (1, 1, 'us', 'a', '2026-01-01', 0)",
      "INSERT INTO settings (key, value, updated_at) VALUES ('k', '{bad', 0)",
      "INSERT INTO jobs (kind, payload, created_at) VALUES ('check', 'nope', 0)",
      "INSERT INTO chat_messages (project_id, scope, role, content, actions, created_at) "
      "VALUES (1, 'keywords', 'user', 'hi', '[', 0)",
      "INSERT INTO imports (format, path, summary, created_at) VALUES ('csv', 'f', '{', 0)",
      "INSERT INTO optimizer_state VALUES (1, 1, 1, 'x', 0)",
      "INSERT INTO serp_snapshots (store, country, phrase, day, result_ids, top, checked_at) "
      "VALUES ('apple', 'us', 'a', '2026-01-01', '[', '[]', 0)",
      "INSERT INTO serp_snapshots (store, country, phrase, day, result_ids, top, checked_at) "
      "VALUES ('apple', 'us', 'a', '2026-01-01', '[]', '', 0)",
      "INSERT INTO market_density (store, country, day, density, computed_at) "
      "VALUES ('apple', 'us', '2026-01-01', 0, 0)",
  };
  for (const std::string& sql : refused) {
    auto result = sql_of(conn()).execute(sql);
    // ASSERT stops at the first statement that goes through and prints that statement.
    ASSERT_FALSE(result) << sql;
    // Requires a constraint violation, so a typo in the SQL cannot pass as a refusal.
    EXPECT_TRUE(result.error().is_constraint_violation()) << result.error().message();
  }
  // These are the counterparts that must pass. Brainstorm projects without an app id may repeat
  // exactly, app id '100' is free on another store, and a density may be NULL even though 0 was
  // refused above.
  const std::vector<std::string> accepted = {
      "INSERT INTO projects (store, kind, name, main_country, created_at, updated_at) "
      "VALUES ('apple', 'brainstorm', 'Idea', 'us', 0, 0), "
      "('apple', 'brainstorm', 'Idea', 'us', 0, 0)",
      "INSERT INTO projects (store, store_app_id, kind, name, main_country, created_at, "
      "updated_at) VALUES ('google', '100', 'mine', 'Other store', 'us', 0, 0)",
      "INSERT INTO market_density (store, country, day, density, computed_at) "
      "VALUES ('apple', 'us', '2026-01-01', NULL, 0), ('apple', 'de', '2026-01-01', 1, 0)",
  };
  for (const std::string& sql : accepted) EXPECT_TRUE(sql_of(conn()).execute(sql)) << sql;
}

// Deleting project 1 must remove every row tied to it, directly or through keyword 1. The search
// snapshot, which names no project, must stay.
TEST_F(SchemaTest, DeletingAProjectTakesItsRowsButNotSharedSnapshots) {
  // The check_log row has a NULL job_id, so its deletion does not go through the job row.
  ASSERT_TRUE(sql_of(conn()).execute_batch(
      "INSERT INTO terms (keyword_id, country, phrase, source, created_at, updated_at) "
      "VALUES (1, 'us', 'photo editor', 'verbatim', 0, 0);"
      "INSERT INTO rank_alerts (project_id, keyword_id, country, phrase, day, created_at) "
      "VALUES (1, 1, 'us', 'photo editor', '2026-01-01', 0);"
      "INSERT INTO project_markets VALUES (1, 'us', 0);"
      "INSERT INTO listings (project_id, locale, source, fetched_at) VALUES (1, 'en-US', 'public', "
      "0);"
      "INSERT INTO jobs (kind, project_id, created_at) VALUES ('check', 1, 0);"
      "INSERT INTO check_log (project_id, job_id, store, country, phrase, outcome, checked_at) "
      "VALUES (1, NULL, 'apple', 'us', 'photo editor', 'fetched', 0);"
      "INSERT INTO serp_snapshots (store, country, phrase, day, result_ids, top, checked_at) "
      "VALUES ('apple', 'us', 'photo editor', '2026-01-01', '[]', '[]', 0);"
      "DELETE FROM projects WHERE id = 1;"));
  for (const char* table :
       {"keywords", "terms", "rank_alerts", "project_markets", "listings", "jobs", "check_log"}) {
    EXPECT_EQ(query_int(conn(), std::string("SELECT count(*) FROM ") + table), 0) << table;
  }
  EXPECT_EQ(query_int(conn(), "SELECT count(*) FROM serp_snapshots"), 1);
}

}  // namespace
}  // namespace storage
