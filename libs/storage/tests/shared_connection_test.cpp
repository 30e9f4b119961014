// The writer and its readers: a reader sees the last commit while a write
// is under way, never what that write has not committed, cannot write,
// and goes back to the pool for the next read.
#include "storage/shared_connection.h"
#include "storage/own/sql_access.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "libs/storage/tests/storage_fixture.h"
#include "storage/db.h"

namespace storage {
namespace {

using namespace std::chrono_literals;
using testing::query_int;
using testing::TempDir;

constexpr std::string_view kCount = "SELECT count(*) FROM settings";
constexpr std::string_view kInsert =
    "INSERT INTO settings (key, value, updated_at) VALUES ('{}', '1', 0)";

std::string insert(std::string_view key) {
  std::string sql(kInsert);
  sql.replace(sql.find("{}"), 2, key);
  return sql;
}

TEST(SharedConnectionReaders, AReadRunsWhileTheWriterHoldsItsLockAndSeesOnlyCommits) {
  TempDir dir;
  const SharedConnection db = open_database(database_file(dir.path())).value();
  ASSERT_TRUE(sql_of(*db.lock().value()).execute_batch(insert("committed")));

  auto writer = db.lock().value();
  ASSERT_TRUE(sql_of(*writer).execute_batch("BEGIN IMMEDIATE"));
  ASSERT_TRUE(sql_of(*writer).execute_batch(insert("pending")));
  // On a thread of its own, so that a read that waited for the writer
  // fails the test instead of hanging it.
  auto read = std::async(std::launch::async, [&] {
    auto reader = db.read().value();
    return query_int(*reader, kCount);
  });
  ASSERT_EQ(read.wait_for(30s), std::future_status::ready) << "the read waited for the writer";
  EXPECT_EQ(read.get(), 1);
  ASSERT_TRUE(sql_of(*writer).execute_batch("COMMIT"));

  auto reader = db.read().value();
  EXPECT_EQ(query_int(*reader, kCount), 2);
  const auto refused = sql_of(*reader).execute_batch(insert("from a reader"));
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().message().find("readonly"), std::string::npos)
      << refused.error().message();
}

// The writer no longer copies its log into the file in the commit that
// fills it: the checkpointer does, beside it. A log past the threshold
// still reaches the file, while the writer holds its lock.
TEST(SharedConnectionCheckpoints, ALongLogReachesTheFileBesideTheWriter) {
  TempDir dir;
  const auto file = database_file(dir.path());
  const SharedConnection db = open_database(file).value();
  ASSERT_TRUE(sql_of(*db.lock().value()).execute_batch("CREATE TABLE blobs (b BLOB)"));
  const auto before = std::filesystem::file_size(file);
  constexpr std::int64_t kBytes = 8 * 1024 * 1024;  // past the log's 1,000 pages
  ASSERT_TRUE(
      sql_of(*db.lock().value()).execute("INSERT INTO blobs VALUES (zeroblob(?1))", kBytes));
  const auto writer = db.lock().value();
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (std::filesystem::file_size(file) < before + kBytes &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_GE(std::filesystem::file_size(file), before + kBytes);
  EXPECT_EQ(query_int(*writer, "SELECT length(b) FROM blobs"), kBytes);
}

TEST(SharedConnectionReaders, AReaderGoesBackToThePoolOutsideAnyTransaction) {
  TempDir dir;
  const auto file = database_file(dir.path());
  ASSERT_TRUE(open_database(file));  // the schema
  const SharedConnection db(Connection::open(file).value(), /*max_readers=*/1);
  const Connection* first = nullptr;
  {
    auto reader = db.read().value();
    first = &*reader;
    ASSERT_TRUE(sql_of(*reader).execute_batch("BEGIN"));
    EXPECT_EQ(query_int(*reader, kCount), 0);
  }
  // One reader at most: the same one comes back, its read ended.
  auto again = db.read().value();
  EXPECT_EQ(&*again, first);
  EXPECT_FALSE(again->in_transaction());

  // A second read waits until the first reader is back.
  auto second =
      std::async(std::launch::async, [&] { return query_int(*db.read().value(), kCount); });
  EXPECT_EQ(second.wait_for(50ms), std::future_status::timeout);
  { [[maybe_unused]] const auto done = std::move(again); }
  ASSERT_EQ(second.wait_for(30s), std::future_status::ready);
  EXPECT_EQ(second.get(), 0);
}

TEST(SharedConnectionReaders, ADatabaseWithoutAFileReadsOnItsWriter) {
  const SharedConnection db = open_database(":memory:").value();
  ASSERT_TRUE(sql_of(*db.lock().value()).execute_batch(insert("a")));
  auto reader = db.read().value();
  EXPECT_EQ(query_int(*reader, kCount), 1);
}

}  // namespace
}  // namespace storage
