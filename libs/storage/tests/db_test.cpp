#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "libs/storage/tests/storage_fixture.h"
#include "storage/db.h"
#include "storage/own/sql_access.h"
#include "storage/repos/jobs.h"
#include "storage/row.h"
#include "storage/schema.h"

namespace storage {
namespace {

// Runs `sql` on a connection of its own to `file`, closed again at once.
std::expected<void, StorageError> execute_on(const std::filesystem::path& file,
                                             std::string_view sql) {
  auto conn = Connection::open(file);
  if (!conn) return std::unexpected(std::move(conn).error());
  return sql_of(*conn).execute_batch(sql);
}

using testing::field;
using testing::LogCapture;
using testing::query_int;
using testing::TempDir;

// Names starting with sqlite_ belong to SQLite's own bookkeeping tables, so the count covers only
// tables the schema scripts create.
constexpr std::string_view kCountTables =
    "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%'";

// A database file brought to `version` by the first scripts, as an earlier
// release left it.
std::filesystem::path file_at_version(const TempDir& dir, std::uint32_t version) {
  const auto file = database_file(dir.path());
  auto conn = Connection::open(file).value();
  // Script v sits at index v - 1, so version 0 runs no script and leaves an empty file stamped 0.
  for (std::uint32_t v = 1; v <= version; ++v) {
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only compile in functions returning
    // void.
    EXPECT_TRUE(sql_of(conn).execute_batch(schema_migrations()[v - 1]));
  }
  // The version is stamped explicitly, so the file reads as `version` whatever the scripts
  // themselves set.
  EXPECT_TRUE(sql_of(conn).execute_batch("PRAGMA user_version = " + std::to_string(version)));
  return file;
}

std::vector<std::string> migrated_versions(const LogCapture& log) {
  std::vector<std::string> versions;
  // Records come back in log order, so the vector lists versions as they were applied, e.g. {"3",
  // "4", "5"} for a file at version 2.
  for (const auto& r : log.with_message("applied storage migration")) {
    EXPECT_EQ(r.target, "storage::schema");
    versions.push_back(field(r, "version"));
  }
  return versions;
}

TEST(OpenDatabase, FreshFolderReachesVersionFiveWithEveryTableAndPragma) {
  TempDir dir;
  LogCapture log;
  // Neither "missing" nor "parent" exists, so the open must create the whole parent chain before
  // the file.
  const auto file = database_file(dir.path() / "missing" / "parent");
  auto db = open_database(file);
  ASSERT_TRUE(db) << db.error().message();
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(migrated_versions(log), (std::vector<std::string>{"1", "2", "3", "4", "5"}));

  auto conn = db->lock().value();
  EXPECT_EQ(read_user_version(*conn).value(), 5u);
  // 23 user tables and 12 indexes are the totals after all five scripts; a schema change that adds
  // or drops one must update these counts.
  EXPECT_EQ(query_int(*conn, kCountTables), 23);
  EXPECT_EQ(query_int(*conn,
                      "SELECT count(*) FROM sqlite_schema WHERE type = 'index' AND "
                      "name NOT LIKE 'sqlite_%'"),
            12);
  EXPECT_EQ(query_int(*conn, "PRAGMA foreign_keys"), 1);
  EXPECT_EQ(query_int(*conn, "PRAGMA synchronous"), 1);  // NORMAL
  // busy_timeout is in milliseconds, so 5000 is a five-second wait on a locked database.
  EXPECT_EQ(query_int(*conn, "PRAGMA busy_timeout"), 5000);
  auto mode = sql_of(*conn).query_one("PRAGMA journal_mode",
                                      [](const Row& r) { return r.get<std::string>(0); });
  EXPECT_EQ(mode.value(), "wal");
}

unsigned permission_bits(const std::filesystem::path& path) {
  struct stat info {};
  // A failed stat yields 0, so a missing -wal or -shm file fails the 0600 check instead of
  // stopping the test.
  if (::stat(path.c_str(), &info) != 0) return 0;
  // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits of
  // st_mode.
  return info.st_mode & 07777;
}

TEST(OpenDatabase, TheDatabaseAndItsLogFilesAreTheOwnersAloneWhateverTheUmask) {
  TempDir dir;
  // With a zero umask nothing masks the creation modes, so 0600 can only come from open_database
  // itself.
  const mode_t old_mask = ::umask(0);
  const auto file = database_file(dir.path());
  {
    auto db = open_database(file);
    ASSERT_TRUE(db) << db.error().message();
    auto conn = db->lock().value();
    // In WAL mode a write is what makes SQLite create the -wal and -shm files, so all three exist
    // to be checked.
    ASSERT_TRUE(sql_of(*conn).execute_batch("CREATE TABLE t(x); INSERT INTO t VALUES (1)"));
    for (const char* name : {"vantorium.db", "vantorium.db-wal", "vantorium.db-shm"}) {
      EXPECT_EQ(permission_bits(dir.path() / name), 0600u) << name;
    }
  }
  // Files an earlier release left readable (the log files are gone with
  // the last connection; an empty -wal stands for one a crash left) are
  // tightened at the next open.
  ::chmod(file.c_str(), 0644);
  std::ofstream(dir.path() / "vantorium.db-wal").flush();  // 0666 under this umask
  auto again = open_database(file);
  ::umask(old_mask);
  ASSERT_TRUE(again) << again.error().message();
  for (const char* name : {"vantorium.db", "vantorium.db-wal", "vantorium.db-shm"}) {
    EXPECT_EQ(permission_bits(dir.path() / name), 0600u) << name;
  }
}

TEST(OpenDatabase, OlderFilesRunOnlyTheMissingScripts) {
  // Runs every starting version from 0 to kSchemaVersion; at kSchemaVersion the expected list is
  // empty and no script may run.
  for (std::uint32_t version = 0; version <= kSchemaVersion; ++version) {
    SCOPED_TRACE(version);
    TempDir dir;
    const auto file = file_at_version(dir, version);
    LogCapture log;
    auto db = open_database(file);
    ASSERT_TRUE(db) << db.error().message();
    std::vector<std::string> expected;
    for (auto v = version + 1; v <= kSchemaVersion; ++v) expected.push_back(std::to_string(v));
    EXPECT_EQ(migrated_versions(log), expected);
    EXPECT_EQ(query_int(*db->lock().value(), kCountTables), 23);
  }
}

TEST(OpenDatabase, NewerSchemaIsRefusedAndLeftAlone) {
  TempDir dir;
  const auto file = database_file(dir.path());
  // The file has no tables at all, only the stamp 6, one above kSchemaVersion.
  ASSERT_TRUE(execute_on(file, "PRAGMA user_version = 6"));
  auto db = open_database(file);
  ASSERT_FALSE(db);
  EXPECT_TRUE(db.error().is<StorageError::SchemaTooNew>());
  EXPECT_EQ(db.error().message(), "database schema version 6 is newer than this app supports (5)");

  // Reopened without open_database, the file still reads version 6 and holds no tables, so the
  // refusal happened before any script ran.
  auto conn = Connection::open(file).value();
  EXPECT_EQ(read_user_version(conn).value(), 6u);
  EXPECT_EQ(query_int(conn, kCountTables), 0);
}

TEST(OpenDatabase, NegativeUserVersionIsInvalid) {
  TempDir dir;
  const auto file = database_file(dir.path());
  ASSERT_TRUE(execute_on(file, "PRAGMA user_version = -1"));
  auto db = open_database(file);
  ASSERT_FALSE(db);
  EXPECT_EQ(db.error().message(), "invalid input: bad user_version -1");
}

TEST(OpenDatabase, FailedScriptRollsBackItsVersionAndIsRetriedNextTime) {
  TempDir dir;
  const auto file = file_at_version(dir, 2);
  // A stray table makes script 3 fail at its last statement, after it has
  // created its first two tables.
  ASSERT_TRUE(execute_on(file, "CREATE TABLE creative_drafts (x)"));

  auto failed = open_database(file);
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().is<StorageError::Database>());
  EXPECT_EQ(failed.error().message(), "database error: table creative_drafts already exists");
  {
    auto conn = Connection::open(file).value();
    // Still version 2 and no store_analytics table: the tables script 3 made before failing were
    // undone together with its version, so the file is as it was before the attempt.
    EXPECT_EQ(read_user_version(conn).value(), 2u);
    EXPECT_EQ(query_int(conn, "SELECT count(*) FROM sqlite_schema WHERE name = 'store_analytics'"),
              0);
    // Dropping the stray table clears the conflict, so the next open can run script 3 again from
    // its start.
    ASSERT_TRUE(sql_of(conn).execute_batch("DROP TABLE creative_drafts"));
  }

  LogCapture log;
  // The retry applies 3, 4 and 5, so the failed attempt left no step half-recorded that would now
  // be skipped.
  ASSERT_TRUE(open_database(file));
  EXPECT_EQ(migrated_versions(log), (std::vector<std::string>{"3", "4", "5"}));
}

TEST(OpenDatabase, JournalModeOtherThanWalOnlyWarns) {
  LogCapture log;
  // An in-memory database cannot use WAL and reports "memory".
  auto db = open_database(":memory:");
  ASSERT_TRUE(db) << db.error().message();
  const auto warnings = log.with_message("sqlite WAL mode unavailable");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].target, "storage::db");
  EXPECT_EQ(field(warnings[0], "mode"), "memory");
}

TEST(OpenDatabase, ParentThatCannotBeCreatedIsAnIoError) {
  TempDir dir;
  // A regular file stands where a folder is needed, so creating the parent chain fails.
  std::ofstream(dir.path() / "file") << "not a folder";
  auto db = open_database(database_file(dir.path() / "file" / "data"));
  ASSERT_FALSE(db);
  EXPECT_TRUE(db.error().is<StorageError::Io>());
  EXPECT_TRUE(db.error().message().starts_with("io error: ")) << db.error().message();
}

TEST(OptimizeDatabaseFile, EmptiesTheWriteAheadLogAndKeepsTheRows) {
  TempDir dir;
  const auto file = database_file(dir.path());
  const auto wal = std::filesystem::path(file.string() + "-wal");
  auto db = open_database(file).value();
  auto conn = db.lock().value();
  ASSERT_TRUE(sql_of(*conn).execute_batch(
      "INSERT INTO settings (key, value, updated_at) VALUES ('a', '1', 0), ('b', '2', 0)"));
  // In WAL mode the inserts land in the log first, so it must be non-empty for the check after
  // optimizing to mean anything.
  ASSERT_GT(std::filesystem::file_size(wal), 0u);
  ASSERT_TRUE(optimize_database_file(*conn));
  EXPECT_EQ(std::filesystem::file_size(wal), 0u);
  // Both rows survive with the log at zero bytes, so its content reached the main file before the
  // log was emptied.
  EXPECT_EQ(query_int(*conn, "SELECT count(*) FROM settings"), 2);
}

class RequeueTest : public testing::StorageTest {};

TEST_F(RequeueTest, RunningJobsGoBackToTheQueueFromTheStart) {
  // Two running rows, one partly done (3 of 5) and one fully done (1 of 1), plus a finished row
  // that must stay untouched.
  ASSERT_TRUE(sql_of(conn()).execute_batch(
      "INSERT INTO jobs (kind, state, done_units, total_units, created_at, started_at) VALUES "
      "('check', 'running', 3, 5, 1, 2), ('check', 'running', 1, 1, 1, 2), "
      "('check', 'done', 1, 1, 1, 2)"));
  LogCapture log;
  EXPECT_EQ(repos::requeue_interrupted_jobs(conn()).value(), 2);
  EXPECT_EQ(query_int(conn(),
                      "SELECT count(*) FROM jobs WHERE state = 'queued' AND "
                      "started_at IS NULL AND done_units = 0"),
            2);
  const auto logged = log.with_message("requeued interrupted jobs");
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(field(logged[0], "n"), "2");

  // A second call finds nothing running, returns 0 and logs no new record, so the message appears
  // only when rows were moved.
  EXPECT_EQ(repos::requeue_interrupted_jobs(conn()).value(), 0);
  EXPECT_EQ(log.with_message("requeued interrupted jobs").size(), 1u);
}

}  // namespace
}  // namespace storage
