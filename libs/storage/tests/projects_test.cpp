/*
 * Tests the project and folder repositories against the database that the StorageTest fixture
 * provides. The tests cover input checks and trimming on insert, store app id uniqueness,
 * per-folder positions and list order, the folder lifecycle, moving projects, deleting, patching,
 * last-checked stamping, market lists, and reads of enum text that is out of range. Each test
 * writes rows through the fixture helpers or raw SQL via sql_of, then reads them back through the
 * repository functions. Errors are compared by their exact message text, so rewording a message
 * breaks these tests.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "libs/storage/tests/storage_fixture.h"
#include "storage/own/sql_access.h"
#include "storage/repos/folders.h"
#include "storage/repos/project_markets.h"
#include "storage/repos/projects.h"

namespace storage::repos {
namespace {

using quor_core::CheckSchedule;
using quor_core::Store;
using storage::testing::ok;
using storage::testing::query_int;

using storage::testing::kT1;
using storage::testing::kT2;

// Builds an Apple Mine project named "App <id>" in "us" whose store app id is id, placed in folder
// when one is given; e.g. app("c", 1) is "App c" in folder 1.
NewProject app(std::string id, std::optional<std::int64_t> folder = std::nullopt) {
  NewProject p =
      NewProject(Store::Apple, ProjectKind::Mine, "App " + id, "us").with_store_app_id(id);
  p.folder_id = folder;
  return p;
}

class ProjectsTest : public storage::testing::StorageTest {
 protected:
  // Inserts at kT1 and records a non-fatal failure with the error text; on failure it returns a
  // default Project so the test goes on to report later mismatches.
  Project insert(const NewProject& p) {
    auto inserted = insert_project(conn(), p, kT1);
    EXPECT_TRUE(inserted) << inserted.error().message();
    return inserted.value_or(Project{});
  }
  // Writes folders 3 and 1 directly with positions 0 and 1, so their position order (3 then 1)
  // differs from their id order, which the folder and project listings below rely on.
  void add_folders() {
    ASSERT_TRUE(sql_of(conn()).execute_batch(
        "INSERT INTO folders (id, name, position, created_at, updated_at) VALUES "
        "(3, 'Three', 0, 0, 0), (1, 'One', 1, 0, 0)"));
  }
};

TEST_F(ProjectsTest, InsertStoresTrimmedValuesAndReadsThemBack) {
  // The name has ordinary spaces plus a trailing no-break space, and the country has a leading
  // space and capitals; the read-back shows both trimmed and the country lowercased.
  NewProject p(Store::Google, ProjectKind::Competitor, "  Photo App \u00a0", " GB");
  p = p.with_store_app_id("com.example.photo");
  p.developer = " Example ";
  const Project stored = insert(p);
  EXPECT_EQ(stored.name, "Photo App");
  EXPECT_EQ(stored.main_country, "gb");
  EXPECT_EQ(stored.store, Store::Google);
  EXPECT_EQ(stored.kind, ProjectKind::Competitor);
  EXPECT_EQ(stored.store_app_id, "com.example.photo");
  EXPECT_EQ(stored.developer, " Example ");  // details are stored as given
  // Fields that NewProject does not set come back with their defaults: schedule Inherit, position
  // 0 for the first project outside a folder, and never checked.
  EXPECT_EQ(stored.auto_check, CheckSchedule::Inherit);
  EXPECT_EQ(stored.position, 0);
  EXPECT_EQ(stored.last_checked_at, std::nullopt);
  EXPECT_EQ(stored.created_at, kT1);
  EXPECT_EQ(stored.updated_at, kT1);
  // Reading through get_project confirms the row was stored, not just echoed by insert_project.
  EXPECT_EQ(get_project(conn(), stored.id).value().name, "Photo App");
}

TEST_F(ProjectsTest, InsertRefusesBadValuesBeforeWriting) {
  // at_limit is exactly kMaxBriefChars long; one extra character must be refused while the exact
  // length is accepted at the end, so the limit is inclusive.
  const std::string at_limit(kMaxBriefChars, 'b');
  NewProject long_brief = app("1");
  long_brief.brief = at_limit + "b";
  // Each case breaks exactly one rule: a name that is blank after trimming, a three-letter
  // country, a brief one character too long, a brainstorm project with a store app id, and an app
  // project without one.
  const std::vector<std::pair<NewProject, std::string>> cases = {
      {NewProject(Store::Apple, ProjectKind::Mine, "   ", "us").with_store_app_id("1"),
       "invalid input: project name must not be empty"},
      {NewProject(Store::Apple, ProjectKind::Mine, "App", "usa").with_store_app_id("1"),
       "invalid input: invalid country code 'usa'"},
      {long_brief, "invalid input: brief exceeds 4000 characters"},
      {NewProject(Store::Apple, ProjectKind::Brainstorm, "Idea", "us").with_store_app_id("1"),
       "invalid input: brainstorm projects have no store app id"},
      {NewProject(Store::Apple, ProjectKind::Competitor, "App", "us"),
       "invalid input: app projects need a store app id"},
  };
  for (const auto& [project, message] : cases) {
    auto result = insert_project(conn(), project, kT1);
    ASSERT_FALSE(result) << message;
    EXPECT_EQ(result.error().message(), message);
  }
  // No row exists after all the refusals, so validation runs before anything is written.
  EXPECT_EQ(query_int(conn(), "SELECT count(*) FROM projects"), 0);

  NewProject brief_at_limit = app("1");
  brief_at_limit.brief = at_limit;
  EXPECT_TRUE(insert_project(conn(), brief_at_limit, kT1));
}

TEST_F(ProjectsTest, StoreAppIdIsUniquePerStore) {
  insert(app("100"));
  // The same store and app id a second time is refused by a database constraint, reported as a
  // constraint violation rather than invalid input.
  auto twin = insert_project(conn(), app("100"), kT1);
  ASSERT_FALSE(twin);
  EXPECT_TRUE(twin.error().is_constraint_violation());

  // The same id under Google is accepted, and two brainstorm projects without any store app id
  // coexist, so uniqueness holds only within one store and only for ids that are present.
  NewProject other_store = app("100");
  other_store.store = Store::Google;
  insert(other_store);
  insert(NewProject(Store::Apple, ProjectKind::Brainstorm, "Idea", "us"));
  insert(NewProject(Store::Apple, ProjectKind::Brainstorm, "Idea", "us"));

  // A lookup by store and app id yields an optional: the project when found, nullopt (not an
  // error) for an unknown id.
  EXPECT_EQ(find_project_by_store_app(conn(), Store::Google, "100").value()->store, Store::Google);
  EXPECT_EQ(find_project_by_store_app(conn(), Store::Google, "200").value(), std::nullopt);
}

TEST_F(ProjectsTest, PositionsCountPerFolderAndListOrderGroupsByFolder) {
  add_folders();
  const Project in3 = insert(app("a", 3));
  const Project free1 = insert(app("b"));
  const Project in1_first = insert(app("c", 1));
  const Project free2 = insert(app("d"));
  const Project in1_second = insert(app("e", 1));
  // Positions count separately in each group: a alone in folder 3 gets 0, b and d outside folders
  // get 0 and 1, and c and e in folder 1 get 0 and 1.
  EXPECT_EQ(in3.position, 0);
  EXPECT_EQ(free1.position, 0);
  EXPECT_EQ(free2.position, 1);
  EXPECT_EQ(in1_first.position, 0);
  EXPECT_EQ(in1_second.position, 1);
  // Equal positions fall back to the id.
  ASSERT_TRUE(sql_of(conn()).execute("UPDATE projects SET position = 0 WHERE id = ?1", free2.id));

  std::vector<std::int64_t> ids;
  for (const Project& p : ok(list_projects(conn()))) ids.push_back(p.id);
  // Projects outside folders list first, then folder 1's, then folder 3's, even though folder 3
  // comes first by position; free1 and free2 now share position 0 and are ordered by id.
  EXPECT_EQ(ids,
            (std::vector<std::int64_t>{free1.id, free2.id, in1_first.id, in1_second.id, in3.id}));

  std::vector<std::int64_t> folder_ids;
  for (const Folder& f : ok(list_folders(conn()))) folder_ids.push_back(f.id);
  // Folders list by position, so folder 3 (position 0) precedes folder 1.
  EXPECT_EQ(folder_ids, (std::vector<std::int64_t>{3, 1}));
  EXPECT_EQ(get_folder(conn(), 1).value().name, "One");
  EXPECT_EQ(get_folder(conn(), 9).error().message(), "folder 9 not found");
}

TEST_F(ProjectsTest, FoldersGoLastRenameAndLeaveTheirProjectsOutsideWhenRemoved) {
  const Folder one = ok(insert_folder(conn(), "One", kT1));
  const Folder two = ok(insert_folder(conn(), "Two", kT1));
  // New folders go to the end: the first gets position 0, the second 1.
  EXPECT_EQ(one.position, 0);
  EXPECT_EQ(two.position, 1);
  EXPECT_EQ(two.name, "Two");
  EXPECT_EQ(two.created_at, kT1);

  // Renaming keeps created_at and stamps updated_at with the time passed in.
  const Folder renamed = ok(rename_folder(conn(), one.id, "Uno", kT2));
  EXPECT_EQ(renamed.name, "Uno");
  EXPECT_EQ(renamed.created_at, kT1);
  EXPECT_EQ(renamed.updated_at, kT2);

  const Project kept = insert(app("1", two.id));
  ASSERT_TRUE(delete_folder(conn(), two.id));
  EXPECT_EQ(get_folder(conn(), two.id).error().message(),
            "folder " + std::to_string(two.id) + " not found");
  EXPECT_EQ(get_project(conn(), kept.id).value().folder_id, std::nullopt);

  // Renaming or deleting an unknown folder id fails with the not-found message.
  EXPECT_EQ(rename_folder(conn(), 99, "X", kT2).error().message(), "folder 99 not found");
  EXPECT_EQ(delete_folder(conn(), 99).error().message(), "folder 99 not found");
}

TEST_F(ProjectsTest, MoveProjectPlacesItBeforeAnotherAndNumbersTheFolderAgain) {
  const std::int64_t folder = ok(insert_folder(conn(), "Folder", kT1)).id;
  const std::int64_t a = insert(app("a", folder)).id;
  const std::int64_t b = insert(app("b", folder)).id;
  const std::int64_t c = insert(app("c", folder)).id;
  const std::int64_t d = insert(app("d")).id;
  using Ids = std::vector<std::int64_t>;
  // The ids and positions of `where`'s projects in list order.
  const auto listed = [&](std::optional<std::int64_t> where) {
    std::pair<Ids, Ids> ids_positions;
    for (const Project& p : ok(list_projects(conn()))) {
      if (p.folder_id != where) continue;
      ids_positions.first.push_back(p.id);
      ids_positions.second.push_back(p.position);
    }
    return ids_positions;
  };
  const auto order = [&](std::optional<std::int64_t> where) { return listed(where).first; };
  // One move: the project, its target folder (nullopt means outside any folder), the project to
  // place it before (nullopt means last), and the expected id order inside the folder and outside.
  struct Case {
    std::int64_t project;
    std::optional<std::int64_t> folder, before;
    Ids in_folder, outside;
  };
  // Starting from folder a, b, c and outside d: d goes before b; a goes last; c leaves before b,
  // which is not outside, so c goes last there; b leaves before c; a goes before itself, which
  // puts it last.
  const Case cases[] = {
      {d, folder, b, {a, d, b, c}, {}},     {a, folder, std::nullopt, {d, b, c, a}, {}},
      {c, std::nullopt, b, {d, b, a}, {c}},  // b is not outside: last
      {b, std::nullopt, c, {d, a}, {b, c}}, {a, folder, a, {d, a}, {b, c}},  // before itself: last
  };
  for (const Case& m : cases) {
    ASSERT_TRUE(move_project(conn(), m.project, m.folder, m.before, kT2));
    EXPECT_EQ(order(folder), m.in_folder) << m.project;
    EXPECT_EQ(order(std::nullopt), m.outside) << m.project;
    EXPECT_EQ(get_project(conn(), m.project).value().updated_at, kT2);
    // Only the target folder is numbered again; the one left keeps a gap.
    Ids numbered(listed(m.folder).second.size());
    // iota fills 0, 1, 2, ..., so after each move the target group's positions must be exactly 0
    // to n-1 in list order.
    std::iota(numbered.begin(), numbered.end(), 0);
    EXPECT_EQ(listed(m.folder).second, numbered) << m.project;
  }

  EXPECT_EQ(move_project(conn(), 99, folder, std::nullopt, kT2).error().message(),
            "project 99 not found");
  // Moving into a folder id that does not exist fails, and the next check shows the folder's order
  // unchanged.
  EXPECT_FALSE(move_project(conn(), a, 42, std::nullopt, kT2));  // no such folder
  EXPECT_EQ(order(folder), (Ids{d, a}));
}

TEST_F(ProjectsTest, DeleteProjectTakesItsRowsAlong) {
  const Project p = insert(app("1"));
  const Project other = insert(app("2"));
  // Markets are attached so the delete can be shown to remove them along with the project.
  ok(replace_project_markets(conn(), p.id, std::vector<std::string>{"us", "de"}));
  ASSERT_TRUE(delete_project(conn(), p.id));
  EXPECT_EQ(get_project(conn(), p.id).error().message(),
            "project " + std::to_string(p.id) + " not found");
  EXPECT_EQ(query_int(conn(), "SELECT count(*) FROM project_markets"), 0);
  EXPECT_TRUE(get_project(conn(), other.id));
  // A second delete of the same id fails with not-found.
  EXPECT_EQ(delete_project(conn(), p.id).error().message(),
            "project " + std::to_string(p.id) + " not found");
}

TEST_F(ProjectsTest, UpdateChangesOnlyThePatchedColumns) {
  NewProject p = app("1");
  p.developer = "Dev";
  p.genre = "Photo";
  const Project before = insert(p);

  ProjectPatch schedule_only;
  schedule_only.auto_check = CheckSchedule::Weekly;
  // A patch with only auto_check set changes that column and updated_at, and leaves the other
  // columns and created_at as they were.
  const Project weekly = update_project_row(conn(), before.id, schedule_only, kT2).value();
  EXPECT_EQ(weekly.auto_check, CheckSchedule::Weekly);
  EXPECT_EQ(weekly.developer, "Dev");
  EXPECT_EQ(weekly.name, before.name);
  EXPECT_EQ(weekly.created_at, kT1);
  EXPECT_EQ(weekly.updated_at, kT2);

  ProjectPatch edits;
  // An explicitly empty value clears the column, while genre, which the patch leaves unset, keeps
  // "Photo".
  edits.developer = std::optional<std::string>();  // clear
  // Patched names and countries get the same trimming and lowercasing as on insert.
  edits.name = " Renamed ";
  edits.main_country = "DE";
  const Project edited = update_project_row(conn(), before.id, edits, kT2).value();
  EXPECT_EQ(edited.developer, std::nullopt);
  EXPECT_EQ(edited.genre, "Photo");
  EXPECT_EQ(edited.name, "Renamed");
  EXPECT_EQ(edited.main_country, "de");
  EXPECT_EQ(edited.auto_check, CheckSchedule::Weekly);

  ProjectPatch blank;
  blank.name = " ";
  // A blank name is refused with the insert message, and an unknown id with not-found.
  EXPECT_EQ(update_project_row(conn(), before.id, blank, kT2).error().message(),
            "invalid input: project name must not be empty");
  EXPECT_EQ(update_project_row(conn(), 99, schedule_only, kT2).error().message(),
            "project 99 not found");
}

TEST_F(ProjectsTest, LastCheckedMovesOnlyItsOwnColumn) {
  const Project p = insert(app("1"));
  // Stamping last_checked_at does not count as an edit: updated_at stays at kT1.
  ASSERT_TRUE(set_project_last_checked(conn(), p.id, kT2));
  const Project checked = get_project(conn(), p.id).value();
  EXPECT_EQ(checked.last_checked_at, kT2);
  EXPECT_EQ(checked.updated_at, kT1);
  EXPECT_EQ(set_project_last_checked(conn(), 99, kT2).error().message(), "project 99 not found");
}

TEST_F(ProjectsTest, ReplaceMarketsNormalisesDeduplicatesAndKeepsOldListOnError) {
  const Project p = insert(app("1"));
  // Input with mixed case, padding and a case-insensitive duplicate comes back trimmed, lowercased
  // and deduplicated in first-seen order, numbered from 0, so "fr" gets position 2.
  const std::vector<std::string> given = {"US", "de", "us", " FR "};
  const std::vector<std::string> stored = {"us", "de", "fr"};
  EXPECT_EQ(replace_project_markets(conn(), p.id, given).value(), stored);
  EXPECT_EQ(list_project_markets(conn(), p.id).value(), stored);
  EXPECT_EQ(query_int(conn(), "SELECT position FROM project_markets WHERE country = 'fr'"), 2);

  const std::vector<std::string> bad = {"us", "xyz"};
  // One bad code fails the whole replacement, and the previous list stays in place.
  EXPECT_EQ(replace_project_markets(conn(), p.id, bad).error().message(),
            "invalid input: invalid country code 'xyz'");
  EXPECT_EQ(list_project_markets(conn(), p.id).value(), stored);

  // Replacing markets for an unknown project fails, while listing them yields an empty list rather
  // than an error.
  EXPECT_EQ(replace_project_markets(conn(), 99, stored).error().message(), "project 99 not found");
  EXPECT_TRUE(list_project_markets(conn(), 99).value().empty());
  // An empty list removes all markets.
  EXPECT_TRUE(replace_project_markets(conn(), p.id, {}).value().empty());
  EXPECT_TRUE(list_project_markets(conn(), p.id).value().empty());
}

TEST_F(ProjectsTest, StoredTextsOutsideTheirEnumerationFailTheRead) {
  const Project p = insert(app("1"));
  // Switching off check constraints lets a kind text outside the enumeration be written, so the
  // read must fail as a Database error naming the value.
  ASSERT_TRUE(sql_of(conn()).execute_batch("PRAGMA ignore_check_constraints = ON"));
  ASSERT_TRUE(sql_of(conn()).execute("UPDATE projects SET kind = 'app' WHERE id = ?1", p.id));
  auto read = get_project(conn(), p.id);
  ASSERT_FALSE(read);
  EXPECT_TRUE(read.error().is<StorageError::Database>());
  EXPECT_NE(read.error().message().find("unknown ProjectKind value 'app'"), std::string::npos);
}

}  // namespace
}  // namespace storage::repos
