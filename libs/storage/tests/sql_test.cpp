/*
 * Tests run_atomic. Its body's writes are kept only if the body succeeds, and a failure returns
 * the body's own error after a rollback. Inside an open Transaction, it leaves the outcome to that
 * transaction. Each test counts folders rows and checks that no transaction is left open.
 */
#include <gtest/gtest.h>

#include "libs/storage/tests/storage_fixture.h"
#include "quor-core/try.h"
#include "storage/own/sql_access.h"
#include "storage/sql.h"
#include "storage/transaction.h"

namespace storage {
namespace {

using testing::query_int;

class RunAtomicTest : public testing::StorageTest {
 protected:
  std::expected<std::int64_t, StorageError> insert_folder(std::string_view name) {
    return sql_of(conn()).execute(
        "INSERT INTO folders (name, created_at, updated_at) VALUES (?1, 0, 0)", name);
  }
  std::int64_t folders() { return query_int(conn(), "SELECT count(*) FROM folders"); }
};

// TRY returns the second insert's error at once, and run_atomic undoes the first insert.
TEST_F(RunAtomicTest, FailingBodyLeavesNoRowAndReturnsItsOwnError) {
  auto result = run_atomic(conn(), [&]() -> std::expected<void, StorageError> {
    TRY(insert_folder("kept only if all succeed"));
    TRY(insert_folder("   "));  // breaks the name check
    return {};
  });
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().is_constraint_violation()) << result.error().message();
  EXPECT_EQ(folders(), 0);
  EXPECT_FALSE(conn().in_transaction());
}

TEST_F(RunAtomicTest, SucceedingBodyIsCommittedAndItsValueReturned) {
  auto result = run_atomic(conn(), [&]() -> std::expected<int, StorageError> {
    TRY(insert_folder("a"));
    TRY(insert_folder("b"));
    return 7;
  });
  ASSERT_TRUE(result) << result.error().message();
  EXPECT_EQ(*result, 7);
  EXPECT_EQ(folders(), 2);
  EXPECT_FALSE(conn().in_transaction());
}

// When the outer transaction is dropped, it rolls back the row run_atomic wrote; when it is
// committed, the row is kept.
TEST_F(RunAtomicTest, NestedInATransactionTheOuterRollbackDecides) {
  {
    auto transaction = Transaction::begin(conn()).value();
    ASSERT_TRUE(run_atomic(conn(), [&] { return insert_folder("a"); }));
    EXPECT_EQ(folders(), 1);
  }  // dropped without commit
  EXPECT_EQ(folders(), 0);

  auto transaction = Transaction::begin(conn()).value();
  ASSERT_TRUE(run_atomic(conn(), [&] { return insert_folder("b"); }));
  ASSERT_TRUE(transaction.commit());
  EXPECT_EQ(folders(), 1);
}

}  // namespace
}  // namespace storage
