// A read command's reads in one read transaction on a reader of its own: a
// write committed between two of its queries is not seen by the second,
// the transaction ends with the read whatever it returns, and the writer's
// lock is never waited for. A write's unit of work commits or rolls back
// whole.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <future>
#include <utility>

#include "engine/base/db_call.h"
#include "libs/engine/tests/engine_fixture.h"
#include "libs/storage/tests/test_sql.h"
#include "storage/db.h"
#include "storage/repos/projects.h"
#include "storage/row.h"

namespace engine {
namespace {

namespace repos = storage::repos;
using testing::EngineTest;

class ReadDbTest : public EngineTest {
 protected:
  // A project written by a connection of its own, as another writer would.
  void write_elsewhere(const std::string& app_id) {
    auto other = storage::open_database(storage::database_file(dir_.path()));
    ASSERT_TRUE(other) << other.error().message();
    auto lock = other->lock();
    ASSERT_TRUE(lock);
    const repos::NewProject project =
        repos::NewProject(quor_core::Store::Apple, repos::ProjectKind::Mine, "App", "us")
            .with_store_app_id(app_id);
    const auto inserted = repos::insert_project(**lock, project, clock_->now());
    ASSERT_TRUE(inserted) << inserted.error().message();
  }
  std::expected<std::size_t, storage::StorageError> count_projects(storage::Connection& conn) {
    return TRY(repos::list_projects(conn)).size();
  }
};

TEST_F(ReadDbTest, AWriteBetweenTwoQueriesIsNotSeenAndTheTransactionEndsWithTheRead) {
  using Counts = std::pair<std::size_t, std::size_t>;
  const auto counts =
      read_db(engine_->db(), [&](storage::Connection& conn) -> std::expected<Counts, ApiError> {
        EXPECT_TRUE(conn.in_transaction());
        const std::size_t before = TRY(from_storage(count_projects(conn)));
        write_elsewhere("1");
        return Counts{before, TRY(from_storage(count_projects(conn)))};
      });
  ASSERT_TRUE(counts) << counts.error().message;
  EXPECT_EQ(counts->first, counts->second);

  // The next read sees the write; the connection left the transaction.
  const auto after = with_db(engine_->db(), [&](storage::Connection& conn) {
    EXPECT_FALSE(conn.in_transaction());
    return count_projects(conn);
  });
  EXPECT_EQ(after, counts->first + 1);
}

TEST_F(ReadDbTest, AFailedReadReturnsItsErrorAndLeavesTheTransaction) {
  const auto failed =
      read_db(engine_->db(), [](storage::Connection&) -> std::expected<int, ApiError> {
        return std::unexpected(ApiError::invalid_input("bad"));
      });
  EXPECT_EQ(failed, std::unexpected(ApiError::invalid_input("bad")));
  const auto reader = engine_->db().read();
  ASSERT_TRUE(reader);
  EXPECT_FALSE((*reader)->in_transaction());
}

TEST_F(ReadDbTest, AReadNeverWaitsForTheWritersLock) {
  write_elsewhere("1");
  const auto writer = engine_->db().lock();
  ASSERT_TRUE(writer);
  // On a thread of its own, so that a read that waited fails the test
  // instead of hanging it.
  auto read = std::async(std::launch::async, [&] {
    return read_db(engine_->db(),
                   [&](storage::Connection& conn) { return from_storage(count_projects(conn)); });
  });
  ASSERT_EQ(read.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(read.get(), 1u);
}

TEST_F(ReadDbTest, AWriteIsOneTransactionUnderOneHoldOfTheLock) {
  const auto failed =
      write_db(engine_->db(), [&](storage::Connection& conn) -> std::expected<int, ApiError> {
        EXPECT_TRUE(conn.in_transaction());
        EXPECT_TRUE(storage::testing::test_sql(conn).execute_batch(
            "INSERT INTO settings (key, value, updated_at) VALUES ('a', '1', 0)"));
        return std::unexpected(ApiError::invalid_input("bad"));
      });
  EXPECT_EQ(failed, std::unexpected(ApiError::invalid_input("bad")));
  const auto kept = read_db(engine_->db(), [](storage::Connection& conn) {
    return from_storage(storage::testing::test_sql(conn).query_one(
        "SELECT count(*) FROM settings WHERE key = 'a'",
        [](const storage::Row& row) { return row.get<std::int64_t>(0); }));
  });
  ASSERT_TRUE(kept);
  EXPECT_EQ(*kept, 0) << "the failed write was not rolled back";
}

}  // namespace
}  // namespace engine
