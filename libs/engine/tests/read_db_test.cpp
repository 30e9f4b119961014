// A read command's reads in one read transaction: a write committed between
// two of its queries is not seen by the second, and the transaction ends
// with the read whatever it returns.
#include <gtest/gtest.h>

#include <cstddef>
#include <expected>
#include <utility>

#include "engine/base/db_call.h"
#include "libs/engine/tests/engine_fixture.h"
#include "storage/db.h"
#include "storage/repos/projects.h"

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
  const auto lock = engine_->db().lock();
  ASSERT_TRUE(lock);
  EXPECT_FALSE((*lock)->in_transaction());
}

}  // namespace
}  // namespace engine
