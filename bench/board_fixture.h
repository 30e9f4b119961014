#pragma once

// The board of a large project, shared by the board benchmarks: 500
// keywords in 10 markets with 60 (or 365) days of search snapshots each
// (300,000 snapshots of 50 result ids and 10 app cards, about 5.5 KB a row,
// at 60 days), one popularity score per term and the markets' densities of
// those days. Each fixture is generated inside SQLite once per program, on
// first use, in the version-4 schema (the file as the earlier release left
// it, opened as that release opened it: `before()`), then copied and
// migrated to the current schema (`db()`); the migration's time and the
// file sizes are printed.
//
// Generating the 60-day fixture takes minutes on a busy machine. With
// VANTORIUM_BENCH_FIXTURES naming a folder, the files are kept there
// (board-60/, board-365/) and reused by later runs, which then print no
// migration time. Delete the folder when the schema changes.
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "libs/storage/tests/test_sql.h"
#include "storage/connection.h"
#include "storage/db.h"
#include "storage/schema.h"
#include "storage/shared_connection.h"

namespace bench {

constexpr int kKeywords = 500;
constexpr int kMarkets = 10;
constexpr int kResults = 50;
constexpr int kCards = 10;
const char* const kCountries[kMarkets] = {"us", "gb", "de", "fr", "es",
                                          "it", "ca", "au", "jp", "br"};

template <typename T>
T must(std::expected<T, storage::StorageError> result) {
  if (!result) {
    std::cerr << "board bench fixture: " << result.error().message() << "\n";
    std::abort();
  }
  return *std::move(result);
}

// 50 result lists: list n holds the app at position n (1-based), list 0
// does not hold it.
inline std::string result_lists_sql() {
  std::string sql =
      "CREATE TEMP TABLE lists (n INTEGER PRIMARY KEY, ids TEXT); INSERT INTO lists VALUES ";
  for (int n = 0; n < kResults; ++n) {
    std::string ids = "[";
    for (int i = 1; i <= kResults; ++i) {
      if (i > 1) ids += ",";
      ids += i == n ? std::string("\"me\"") : "\"" + std::to_string(100000 + i * 7 + n) + "\"";
    }
    ids += "]";
    sql += (n ? ", (" : "(") + std::to_string(n) + ", '" + ids + "')";
  }
  return sql + ";";
}

// The cards of a result page as the rank check stores them.
inline std::string cards_sql() {
  std::string top = "[";
  for (int i = 0; i < kCards; ++i) {
    const std::string id = std::to_string(1000000000 + i * 7919);
    top += std::string(i ? "," : "") + "{\"store\":\"apple\",\"id\":\"" + id +
           "\",\"name\":\"Sleep Tracker & Smart Alarm " + std::to_string(i) +
           "\",\"subtitle\":\"Track sleep, wake up rested\",\"developer\":\"Example Health "
           "Apps Ltd\",\"icon_url\":\"https://is1-ssl.mzstatic.com/image/thumb/Purple126/v4/ab/"
           "cd/ef/abcdef01-2345-6789-abcd-ef0123456789/AppIcon-0-0-1x_U007emarketing-0-7-0-85-220."
           "png/100x100bb.jpg\",\"store_url\":\"https://apps.apple.com/us/app/"
           "sleep-tracker-smart-alarm/id" +
           id +
           "\",\"genre\":\"Health & Fitness\",\"rating_count\":123456,\"rating\":4.7,"
           "\"installs\":null}";
  }
  return "CREATE TEMP TABLE cards (top TEXT); INSERT INTO cards VALUES ('" + top + "]');";
}

inline std::string fixture_sql(int days) {
  std::string markets;
  for (int i = 0; i < kMarkets; ++i) {
    markets +=
        (i ? ", (1, '" : "(1, '") + std::string(kCountries[i]) + "', " + std::to_string(i) + ")";
  }
  return "BEGIN;"
         "INSERT INTO projects (id, store, store_app_id, kind, name, main_country, created_at, "
         "updated_at) VALUES (1, 'apple', 'me', 'mine', 'Bench', 'us', 0, 0);"
         "INSERT INTO project_markets (project_id, country, position) VALUES " +
         markets +
         ";"
         "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < " +
         std::to_string(kKeywords) +
         ") INSERT INTO keywords (id, project_id, label, source, section, created_at, updated_at) "
         "SELECT i, 1, 'keyword ' || i, 'manual', 'listing', 0, 0 FROM k;"
         "INSERT INTO terms (keyword_id, country, phrase, source, created_at, updated_at) "
         "SELECT k.id, m.country, 'search phrase ' || k.id, 'verbatim', 0, 0 FROM keywords k "
         "CROSS JOIN project_markets m ORDER BY k.id, m.position;" +
         result_lists_sql() + cards_sql() +
         "WITH RECURSIVE d(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM d WHERE i < " +
         std::to_string(days - 1) +
         ") INSERT INTO serp_snapshots (store, country, phrase, day, result_ids, top, volume, "
         "difficulty, checked_at) SELECT 'apple', t.country, t.phrase, date('2024-05-31', '-' || "
         "d.i || ' days'), l.ids, c.top, (t.id + d.i) % 101, 50, 1717113600000 - d.i * 86400000 "
         "FROM terms t CROSS JOIN d CROSS JOIN cards c JOIN lists l ON l.n = (t.id * 7 + d.i) % " +
         std::to_string(kResults) +
         ";"
         "INSERT INTO popularity (store, country, phrase, source, score, raw, fetched_at) "
         "SELECT 'apple', country, phrase, 'apple_ads', id % 101, id, 0 FROM terms;"
         "INSERT INTO market_density (store, country, day, density, shared_apps, computed_at) "
         "SELECT DISTINCT 'apple', country, day, 0.5, 12, 0 FROM serp_snapshots WHERE country != "
         "'us';"
         "COMMIT;";
}

// The file in the schema of `version`, with the fixture's rows.
inline void write_fixture(const std::filesystem::path& file, int days, std::uint32_t version) {
  // Written once without a journal: the fixture needs no crash safety.
  auto conn = must(storage::Connection::open(file));
  must(storage::testing::test_sql(conn).execute_batch(
      "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF"));
  for (std::uint32_t v = 0; v < version; ++v) {
    must(storage::testing::test_sql(conn).execute_batch(storage::schema_migrations()[v]));
  }
  must(storage::testing::test_sql(conn).execute_batch("PRAGMA user_version = " +
                                                      std::to_string(version)));
  must(storage::testing::test_sql(conn).execute_batch(fixture_sql(days)));
}

inline double megabytes(const std::filesystem::path& file) {
  return static_cast<double>(std::filesystem::file_size(file)) / 1e6;
}

class Fixture {
 public:
  // The current file is the version-4 file migrated, or (for the large
  // fixture, which would need twice its size in free disk space to
  // migrate) written in the current schema directly.
  enum class Current { Migrated, Written };

  Fixture(int days, Current current) {
    const char* kept = std::getenv("VANTORIUM_BENCH_FIXTURES");
    keep_ = kept != nullptr && *kept != '\0';
    if (keep_) {
      dir_ = std::filesystem::path(kept) / ("board-" + std::to_string(days));
    } else {
      std::string pattern =
          (std::filesystem::temp_directory_path() / "board-bench-XXXXXX").string();
      dir_ = mkdtemp(pattern.data());
    }
    const auto old_file = dir_ / "version-4.db";
    const auto file = storage::database_file(dir_);
    // A kept fixture is complete once its ready mark is there.
    const auto ready = dir_ / "ready";
    if (keep_ && std::filesystem::exists(ready)) {
      db_.emplace(must(storage::open_database(file)));
      open_before(old_file);
      return;
    }
    if (keep_) {
      std::filesystem::remove_all(dir_);
      std::filesystem::create_directories(dir_);
    }
    write_fixture(old_file, days, 4);
    if (current == Current::Written) {
      write_fixture(file, days, storage::kSchemaVersion);
      db_.emplace(must(storage::open_database(file)));
    } else {
      std::filesystem::copy_file(old_file, file);
      const auto start = std::chrono::steady_clock::now();
      db_.emplace(must(storage::open_database(file)));
      const std::chrono::duration<double> migration = std::chrono::steady_clock::now() - start;
      must(storage::testing::test_sql(*must(db_->lock()))
               .execute_batch("PRAGMA wal_checkpoint(TRUNCATE)"));
      std::cerr << "board fixture, " << days << " days: version 4 " << megabytes(old_file)
                << " MB, migrated in " << migration.count() << " s to " << megabytes(file)
                << " MB\n";
    }
    open_before(old_file);
    if (keep_) std::ofstream(ready) << "complete\n";
  }
  ~Fixture() {
    before_.reset();
    db_.reset();
    if (keep_) return;
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  storage::SharedConnection& db() { return *db_; }
  storage::Connection& before() { return *before_; }

 private:
  // The earlier release's connection: no memory map.
  void open_before(const std::filesystem::path& old_file) {
    before_.emplace(must(storage::Connection::open(old_file)));
    must(storage::testing::test_sql(*before_).execute_batch(
        "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; "
        "PRAGMA foreign_keys = ON"));
  }

  std::filesystem::path dir_;
  bool keep_ = false;
  std::optional<storage::SharedConnection> db_;
  std::optional<storage::Connection> before_;
};

// The fixture of 60 (or 365) stored days, built on first use.
inline Fixture& board_fixture(int days = 60) {
  if (days == 365) {
    static Fixture year(365, Fixture::Current::Written);
    return year;
  }
  static Fixture fixture(60, Fixture::Current::Migrated);
  return fixture;
}

// The fixture's project, and the day of its newest snapshots (2024-05-31)
// as a day and as its first Unix millisecond.
inline constexpr std::int64_t kBoardProject = 1;
inline constexpr std::string_view kBoardDay = "2024-05-31";
inline constexpr std::int64_t kBoardDayMillis = 1717113600000;

}  // namespace bench
