/*
 * Checks the console account store: inserting an account for a store with a label, keychain
 * reference and identity, reading and listing accounts, recording a test status, and what happens
 * to projects when an account is deleted. The insert helper adds a valid account labelled Team at
 * kT1, so each test spells out only what it varies.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "libs/storage/tests/storage_fixture.h"
#include "storage/own/sql_access.h"
#include "storage/repos/console_accounts.h"
#include "storage/repos/projects.h"

namespace storage::repos {
namespace {

using quor_core::Store;
using storage::testing::ok;
using storage::testing::query_int;

using storage::testing::kT1;
using storage::testing::kT2;

class ConsoleAccountsTest : public storage::testing::StorageTest {
 protected:
  ConsoleAccountRow insert(Store store, std::string keychain_ref) {
    return ok(
        insert_console_account(conn(), store, NewAccount("Team", std::move(keychain_ref)), kT1));
  }
};

// Label and keychain reference are trimmed before storing while the identity keeps its spaces;
// status and test time start empty, and both timestamps are the insert time.
TEST_F(ConsoleAccountsTest, InsertTrimsLabelAndReferenceButNotTheIdentity) {
  const auto account = ok(insert_console_account(
      conn(), Store::Apple, NewAccount("  Team key ", " console.1 ", " ISSUER "), kT1));
  EXPECT_EQ(account.label, "Team key");
  EXPECT_EQ(account.keychain_ref, "console.1");
  EXPECT_EQ(account.identity, " ISSUER ");
  EXPECT_EQ(account.store, Store::Apple);
  EXPECT_EQ(account.status, std::nullopt);
  EXPECT_EQ(account.last_tested_at, std::nullopt);
  EXPECT_EQ(account.created_at, kT1);
  EXPECT_EQ(account.updated_at, kT1);
  EXPECT_EQ(ok(get_console_account(conn(), account.id)).label, "Team key");
}

TEST_F(ConsoleAccountsTest, InsertRefusesBlankValuesAndASecondUseOfAReference) {
  // When label and reference are both blank, the label's error is the one reported.
  const std::vector<std::pair<NewAccount, std::string>> cases = {
      {NewAccount("Team", "  "), "invalid input: keychain reference must not be empty"},
      {NewAccount(" ", ""), "invalid input: account label must not be empty"},
  };
  for (const auto& [account, message] : cases) {
    EXPECT_EQ(insert_console_account(conn(), Store::Google, account, kT1).error().message(),
              message);
  }
  // A keychain reference may be used once across all stores: ref under Apple blocks it under
  // Google with a constraint error, leaving one row.
  insert(Store::Apple, "ref");
  auto twice = insert_console_account(conn(), Store::Google, NewAccount("Other", "ref"), kT1);
  ASSERT_FALSE(twice);
  EXPECT_TRUE(twice.error().is_constraint_violation());
  EXPECT_EQ(query_int(conn(), "SELECT count(*) FROM console_accounts"), 1);
}

TEST_F(ConsoleAccountsTest, ListsByIdAllStoresOrOne) {
  const auto google = insert(Store::Google, "a");
  const auto apple = insert(Store::Apple, "b");
  const auto ids = [](const std::vector<ConsoleAccountRow>& rows) {
    std::vector<std::int64_t> out;
    for (const auto& row : rows) out.push_back(row.id);
    return out;
  };
  // With no store given every account comes back in id order; a store narrows the list to its own
  // accounts.
  EXPECT_EQ(ids(ok(list_console_accounts(conn(), std::nullopt))),
            (std::vector<std::int64_t>{google.id, apple.id}));
  EXPECT_EQ(ids(ok(list_console_accounts(conn(), Store::Google))),
            std::vector<std::int64_t>{google.id});
}

TEST_F(ConsoleAccountsTest, StatusUpdatesSetTheTestTimeAndDeletionUnbindsProjects) {
  const auto account = insert(Store::Apple, "ref");
  // Setting a status stamps both the test time and the update time with the given time.
  ok(set_console_account_status(conn(), account.id, "ok", kT2));
  const auto tested = ok(get_console_account(conn(), account.id));
  EXPECT_EQ(tested.status, "ok");
  EXPECT_EQ(tested.last_tested_at, kT2);
  EXPECT_EQ(tested.updated_at, kT2);
  // An unknown id is reported as not found.
  EXPECT_EQ(set_console_account_status(conn(), 999, "ok", kT2).error().message(),
            "console account 999 not found");

  const std::int64_t project = add_project("1");
  // Deleting the account clears the project's console_account_id rather than deleting the project
  // or failing.
  ok(sql_of(conn()).execute("UPDATE projects SET console_account_id = ?1", account.id));
  ok(sql_of(conn()).execute("DELETE FROM console_accounts WHERE id = ?1", account.id));
  EXPECT_EQ(get_console_account(conn(), account.id).error().message(),
            "console account " + std::to_string(account.id) + " not found");
  EXPECT_EQ(ok(get_project(conn(), project)).console_account_id, std::nullopt);
}

}  // namespace
}  // namespace storage::repos
