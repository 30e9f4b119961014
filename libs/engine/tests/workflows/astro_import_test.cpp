// Astro's database, made for each test in its place under a temporary home
// folder, previewed and imported.
#include "engine/workflows/astro_import.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/commands/command_table.h"
#include "engine/views/import_preview.h"
#include "libs/engine/tests/import_fixture.h"
#include "libs/storage/tests/test_sql.h"
#include "storage/connection.h"
#include "storage/repos/imports.h"
#include "storage/repos/popularity.h"
#include "storage/repos/project_markets.h"
#include "storage/repos/projects.h"
#include "storage/repos/terms.h"

namespace engine::testing {
namespace {

namespace fs = std::filesystem;
namespace repos = storage::repos;
using quor_core::Store;
using views::import_preview;
using workflows::import_astro_database;

// The rows test what the import keeps and drops. A store or text may be padded. A popularity of
// 250 is stored as 100, as the expected scores show. Some rows have an unknown store, blank text
// or text with non-printing characters, and one has a 402-character text. One app has no name, one
// keyword has no app, and one has no store.
constexpr char kAstroSchema[] = R"(
CREATE TABLE ZAPPLICATION (Z_PK INTEGER PRIMARY KEY, ZAPPID VARCHAR, ZNAME VARCHAR);
CREATE TABLE ZKEYWORD (Z_PK INTEGER PRIMARY KEY, ZAPPLICATION INTEGER, ZSTORE VARCHAR,
  ZTEXT VARCHAR, ZPOPULARITY INTEGER, ZDIFFICULTY INTEGER, ZCURRENTRANKING INTEGER);
INSERT INTO ZAPPLICATION VALUES (1, '555', 'Focus Timer'), (2, '777', NULL), (3, NULL, 'Gone');
INSERT INTO ZKEYWORD VALUES
  (1, 1, ' US ', ' focus timer ', 60, 20, 3),
  (2, 1, 'de', 'fokus', 250, NULL, NULL),
  (3, 1, 'xx', 'nowhere', 10, NULL, NULL),
  (4, 1, 'us', '   ', 10, NULL, NULL),
  (5, 2, 'us', 'other app', 0, NULL, NULL),
  (6, NULL, 'gb', 'no app', NULL, NULL, NULL),
  (7, 1, NULL, 'no store', 5, NULL, NULL),
  (8, 1, 'us', 'bell' || char(7) || 'bed', 10, NULL, NULL),
  (9, 1, 'us', 'mirrored' || char(8238), 10, NULL, NULL),
  (10, 1, 'us', replace(hex(zeroblob(201)), '00', 'k'), 10, NULL, NULL);
)";

class AstroImport : public ImportTest {
 protected:
  fs::path database() const {
    // Where the import looks for Astro's database under the home folder the fixture sets up.
    return home() /
           "Library/Containers/brelvokinus.it.VUV/Data/Library/Application Support/"
           "Astro/Model.sqlite";
  }

  // Astro's database with `sql` run on it; the connection stays open, so
  // in WAL mode its changes stay in the log.
  storage::Connection make_astro(const std::string& sql) {
    // The connection is returned so the caller decides how long it stays open.
    fs::create_directories(database().parent_path());
    auto conn = storage::Connection::open(database()).value();
    EXPECT_TRUE(storage::testing::test_sql(conn).execute_batch(sql)) << sql;
    return conn;
  }

  repos::ImportRecord last_import() {
    auto lock = engine_->db().lock().value();
    return repos::list_imports(*lock, 1).value().at(0);
  }

  // Nothing of the private copies stays behind.
  bool no_copies_left() const {
    // Checks the tmp folder under the test directory, which must be missing or empty after a
    // preview or import.
    const fs::path temp = dir_.path() / "tmp";
    return !fs::exists(temp) || fs::is_empty(temp);
  }
};

TEST_F(AstroImport, ThePreviewListsAppsAndTheUsableKeywords) {
  // Keeping the connection open leaves the rows only in the WAL file, so the preview must read
  // that log as well.
  const auto conn = make_astro(std::string("PRAGMA journal_mode=WAL;") + kAstroSchema);
  ASSERT_TRUE(fs::exists(fs::path(database()) += "-wal")) << "the rows are in the log";
  // Content of only whitespace counts as no content, so the Astro database is read.
  const auto preview = import_preview(*engine_, "  \n", quor_core::ImportFormat::Astro);
  ASSERT_TRUE(preview) << preview.error().message;
  // Four usable keywords across two apps; the unnamed app shows as "".
  EXPECT_EQ(views::to_value(*preview).dump(),
            R"({"format":"astro","rows":4,"apps":["Focus Timer",""],)"
            R"("keywords":["focus timer","fokus","no app","other app"],)"
            R"("countries":["de","gb","us"],"skipped":0})");
  EXPECT_TRUE(no_copies_left());

  // Content given is read as a CSV, whatever the format says.
  const auto csv =
      import_preview(*engine_, "keyword,score\nB,1\na,2\n", quor_core::ImportFormat::Astro);
  ASSERT_TRUE(csv) << csv.error().message;
  EXPECT_EQ(views::to_value(*csv).dump(),
            R"({"format":"astro","rows":2,"apps":[],"keywords":["B","a"],)"
            R"("countries":["us"],"skipped":0})");
}

TEST_F(AstroImport, KeywordsGoToTheAppStoreProjectOfTheirAppInItsMarkets) {
  make_astro(kAstroSchema);
  const std::int64_t tracked = add_project(Store::Apple, "555", {"us", "fr"});
  const std::int64_t google = add_project(Store::Google, "555", {"us"});
  const std::int64_t other = add_project(Store::Apple, "999", {"us"});
  ASSERT_TRUE(import_astro_database(*engine_, std::nullopt));

  // Only the Apple project with app id 555 gets terms, and only in "us". "fokus" is stored as a
  // score but is not a term, because the project has no "de" market.
  EXPECT_EQ(scores(), (std::vector<std::string>{"apple de fokus 100", "apple us focus timer 60"}));
  EXPECT_EQ(terms(tracked), std::vector<std::string>{"focus timer us:focus timer(import)"});
  EXPECT_TRUE(terms(google).empty());
  EXPECT_TRUE(terms(other).empty());
  const auto record = last_import();
  EXPECT_EQ(record.path, "Astro");
  EXPECT_EQ(record.state, repos::ImportState::Done);
  // The summary counts two apps, four phrases, one matching project and two stored scores.
  EXPECT_EQ(record.summary, R"({"apps":2,"phrases":4,"projects":1,"stored":2})");
  EXPECT_TRUE(no_copies_left());

  // A project named whose app Astro does not track is offered everything.
  ASSERT_TRUE(import_astro_database(*engine_, other));
  // When a project is named, its app's keywords are missing from Astro, so the keywords of every
  // app are imported for its "us" market.
  EXPECT_EQ(terms(other), (std::vector<std::string>{"focus timer us:focus timer(import)",
                                                    "other app us:other app(import)"}));
}

TEST_F(AstroImport, WhatCannotBeReadFailsAndMarksTheImportFailed) {
  const auto missing = import_astro_database(*engine_, std::nullopt);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, ErrorCode::NotFound);
  EXPECT_EQ(missing.error().message, "Astro database " + database().string() + " not found");
  // Even a missing database leaves an import record, marked Failed.
  EXPECT_EQ(last_import().state, repos::ImportState::Failed);

  // A single fractional popularity makes the whole database unreadable. Nothing is stored, and the
  // private copy is still removed.
  make_astro(std::string(kAstroSchema) + "UPDATE ZKEYWORD SET ZPOPULARITY = 42.5 WHERE Z_PK = 1;");
  const auto real = import_astro_database(*engine_, std::nullopt);
  ASSERT_FALSE(real);
  EXPECT_EQ(real.error().code, ErrorCode::InvalidInput);
  EXPECT_TRUE(
      real.error().message.starts_with("this is not an Astro database Vantorium can read: "))
      << real.error().message;
  EXPECT_EQ(last_import().state, repos::ImportState::Failed);
  EXPECT_TRUE(scores().empty());
  EXPECT_TRUE(no_copies_left());

  // Tables Astro would make plain: a view that never ends, a column
  // computed on read.
  for (const std::string& schema : {
           std::string("CREATE TABLE ZAPPLICATION (Z_PK INTEGER PRIMARY KEY, ZAPPID, ZNAME);"
                       "CREATE VIEW zkeyword AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL "
                       "SELECT x + 1 FROM c) SELECT x AS Z_PK, NULL AS ZAPPLICATION, 'us' AS "
                       "ZSTORE, 'k' AS ZTEXT, 1 AS ZPOPULARITY, NULL AS ZDIFFICULTY, NULL AS "
                       "ZCURRENTRANKING FROM c;"),
           std::string("CREATE TABLE ZKEYWORD (Z_PK INTEGER PRIMARY KEY, ZAPPLICATION, ZSTORE,"
                       " ZTEXT AS (printf('%.*c', 100000000, 'x')), ZPOPULARITY, ZDIFFICULTY,"
                       " ZCURRENTRANKING);"
                       "CREATE TABLE ZAPPLICATION (Z_PK INTEGER PRIMARY KEY, ZAPPID, ZNAME);"
                       "INSERT INTO ZKEYWORD (Z_PK, ZSTORE) VALUES (1, 'us');"),
       }) {
    // The home folder is removed between cases so each schema starts from a fresh database.
    fs::remove_all(home());
    make_astro(schema);
    const auto crafted = import_astro_database(*engine_, std::nullopt);
    ASSERT_FALSE(crafted);
    EXPECT_EQ(crafted.error().code, ErrorCode::InvalidInput);
    EXPECT_TRUE(crafted.error().message.ends_with(" is not a plain table"))
        << crafted.error().message;
    EXPECT_TRUE(no_copies_left());
  }

  // An engine opened with no home directory cannot locate Astro's database, so the preview is
  // refused as Unsupported.
  EngineConfig homeless;
  open_engine(homeless);
  const auto unknown = import_preview(*engine_, "", quor_core::ImportFormat::Astro);
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().code, ErrorCode::Unsupported);
  EXPECT_EQ(unknown.error().message, "home directory unknown");
}

}  // namespace
}  // namespace engine::testing
