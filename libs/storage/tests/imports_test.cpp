/*
 * Tests the imports repository: an import starts pending, ends once as done or failed, can be
 * failed in bulk when left unfinished, and is listed newest first. The fixture's add() inserts a
 * CSV import with a space-padded path at kT1, so every record it makes also checks trimming.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "libs/storage/tests/storage_fixture.h"
#include "storage/own/sql_access.h"
#include "storage/repos/imports.h"

namespace storage::repos {
namespace {

using quor_core::ImportFormat;
using storage::testing::ok;
using storage::testing::query_int;

using storage::testing::kT1;
using storage::testing::kT2;

class ImportsTest : public storage::testing::StorageTest {
 protected:
  ImportRecord add(std::optional<std::int64_t> folder = std::nullopt) {
    return ok(insert_import(conn(), ImportFormat::Csv, " /home/me/keywords.csv ", folder, kT1));
  }
};

TEST_F(ImportsTest, InsertStartsPendingWithTheTrimmedPath) {
  const ImportRecord r = add();
  EXPECT_EQ(r.format, ImportFormat::Csv);
  EXPECT_EQ(r.path, "/home/me/keywords.csv");
  EXPECT_EQ(r.folder_id, std::nullopt);
  EXPECT_EQ(r.state, ImportState::Pending);
  EXPECT_EQ(r.rows_total, 0u);
  EXPECT_EQ(r.rows_imported, 0u);
  EXPECT_EQ(r.summary, std::nullopt);
  EXPECT_EQ(r.error, std::nullopt);
  EXPECT_EQ(r.created_at, kT1);
  EXPECT_EQ(r.finished_at, std::nullopt);

  // A path of only spaces trims to empty and is refused as invalid input.
  EXPECT_EQ(insert_import(conn(), ImportFormat::Astro, " ", std::nullopt, kT1).error().message(),
            "invalid input: import path must not be empty");
  // Folder 999 does not exist, so the database's foreign key rejects the row as a constraint
  // violation rather than as invalid input.
  auto no_folder = insert_import(conn(), ImportFormat::Astro, "a.db", 999, kT1);
  ASSERT_FALSE(no_folder);
  EXPECT_TRUE(no_folder.error().is_constraint_violation());
}

TEST_F(ImportsTest, AnImportEndsOnceDoneOrFailed) {
  const nlohmann::json summary = {{"rows", 12}, {"skipped", {"x"}}};
  const ImportRecord done = ok(finish_import(conn(), add().id, summary, kT2));
  EXPECT_EQ(done.state, ImportState::Done);
  ASSERT_TRUE(done.summary);
  // The summary is stored as text; parsing it back must give the same JSON value.
  EXPECT_EQ(nlohmann::json::parse(*done.summary), summary);
  EXPECT_EQ(done.finished_at, kT2);
  EXPECT_EQ(done.error, std::nullopt);

  const ImportRecord failed = ok(fail_import(conn(), add().id, "bad header", kT2));
  EXPECT_EQ(failed.state, ImportState::Failed);
  EXPECT_EQ(failed.error, "bad header");
  EXPECT_EQ(failed.summary, std::nullopt);

  const auto id = [](std::int64_t n) { return std::to_string(n); };
  // Once ended, an import takes neither transition, and the message names the state it is in.
  EXPECT_EQ(fail_import(conn(), done.id, "late", kT2).error().message(),
            "conflict: import " + id(done.id) + " is done");
  EXPECT_EQ(finish_import(conn(), failed.id, summary, kT2).error().message(),
            "conflict: import " + id(failed.id) + " is failed");
  // The refused fail_import left the done record as it was.
  EXPECT_EQ(ok(get_import(conn(), done.id)).state, ImportState::Done);
  EXPECT_EQ(finish_import(conn(), 999, summary, kT2).error().message(), "import 999 not found");
}

TEST_F(ImportsTest, UnfinishedImportsAreFailedTogetherAndEndedOnesStay) {
  const ImportRecord done = ok(finish_import(conn(), add().id, nlohmann::json::object(), kT1));
  const ImportRecord open = add();
  // Only the pending import counts, so the result is 1; the done one keeps its state.
  EXPECT_EQ(ok(fail_unfinished_imports(conn(), "interrupted", kT2)), 1);
  EXPECT_EQ(ok(get_import(conn(), open.id)).state, ImportState::Failed);
  EXPECT_EQ(ok(get_import(conn(), open.id)).error, "interrupted");
  EXPECT_EQ(ok(get_import(conn(), open.id)).finished_at, kT2);
  EXPECT_EQ(ok(get_import(conn(), done.id)).state, ImportState::Done);
}

TEST_F(ImportsTest, ListsTheNewestFirstAndOutlivesItsFolder) {
  EXPECT_TRUE(ok(list_imports(conn(), 1)).empty());
  ok(sql_of(conn()).execute(
      "INSERT INTO folders (id, name, position, created_at, updated_at) VALUES (4, 'F', 0, 0, 0)"));
  add(4);
  add();
  const ImportRecord last = add();
  // All three share kT1, so a limit of 1 must still rank the last inserted on top despite the tie
  // in creation time.
  const auto latest = ok(list_imports(conn(), 1));
  ASSERT_EQ(latest.size(), 1u);
  EXPECT_EQ(latest[0].id, last.id);

  ok(sql_of(conn()).execute("DELETE FROM folders WHERE id = 4"));
  // Deleting the folder keeps its import and clears its folder_id: 3 is the two imports added
  // without a folder plus that one.
  EXPECT_EQ(query_int(conn(), "SELECT count(*) FROM imports WHERE folder_id IS NULL"), 3);
}

}  // namespace
}  // namespace storage::repos
