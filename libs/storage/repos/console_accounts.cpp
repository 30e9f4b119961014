/*
 * Reads and writes console_accounts rows by combining the shared account columns with a store
 * column. The shared columns are selected through kAccountColumns and mapped through
 * map_account_columns. Inserts first pass the account through validate_new_account and then read
 * the new row back by last_insert_rowid. Status updates and deletes report NotFound when no row
 * changed.
 */
#include "storage/repos/console_accounts.h"

#include <string>

#include "quor-core/try.h"
#include "storage/own/sql_access.h"
#include "storage/sql_text.h"

namespace storage::repos {
namespace {

// kAccountColumns is joined straight onto "store", so its text must end with a separator.
// map_console_account_row reads store at index 8, so the shared columns must fill indices 0 to 7.
const std::string kSelectConsoleAccounts =
    "SELECT " + std::string(kAccountColumns) + "store FROM console_accounts";

constexpr std::string_view kEntity = "console account";

}  // namespace

std::expected<ConsoleAccountRow, StorageError> map_console_account_row(const Row& row) {
  // map_account_columns fills the AccountRow base, and store is set on top of it; any error from
  // either read is returned unchanged.
  ConsoleAccountRow account{TRY(map_account_columns(row))};
  account.store = TRY(row.get<quor_core::Store>(8));
  return account;
}

// query_one yields an empty result for an unknown id, and found_or_not_found turns that into
// NotFound for the "console account" entity.
std::expected<ConsoleAccountRow, StorageError> get_console_account(Connection& conn,
                                                                   std::int64_t id) {
  return found_or_not_found(
      TRY(sql_of(conn).query_one(sql_text(kSelectConsoleAccounts, "WHERE id = ?1"),
                                 map_console_account_row, id)),
      kEntity, id);
}

std::expected<std::vector<ConsoleAccountRow>, StorageError> list_console_accounts(
    Connection& conn, std::optional<quor_core::Store> store) {
  // When no store is given, ?1 binds NULL and "?1 IS NULL" matches every row. The text is built
  // once per process and prepared through the cache.
  static const std::string sql =
      sql_text(kSelectConsoleAccounts, "WHERE ?1 IS NULL OR store = ?1 ORDER BY id");
  auto stmt = TRY(sql_of(conn).prepare_cached(sql));
  return stmt.query_all(map_console_account_row, store);
}

std::expected<ConsoleAccountRow, StorageError> insert_console_account(Connection& conn,
                                                                      quor_core::Store store,
                                                                      const NewAccount& account,
                                                                      quor_core::TimePoint now) {
  // The validated copy is inserted rather than the caller's account, so whatever
  // validate_new_account changes or rejects applies before any write.
  const NewAccount valid = TRY(validate_new_account(account));
  // ?5 is bound once for both created_at and updated_at, so a new account starts with the two
  // times equal.
  TRY(sql_of(conn).execute(
      "INSERT INTO console_accounts (store, label, identity, keychain_ref, created_at, "
      "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?5)",
      store, valid.label, valid.identity, valid.keychain_ref, now));
  // Reading the row back returns every column as stored, including those the INSERT does not set.
  return get_console_account(conn, conn.last_insert_rowid());
}

std::expected<void, StorageError> set_console_account_status(Connection& conn, std::int64_t id,
                                                             std::string_view status,
                                                             quor_core::TimePoint time) {
  // last_tested_at and updated_at both receive `time`. When zero rows change, the result is
  // NotFound and nothing is written.
  return changed_or_not_found(
      TRY(sql_of(conn).execute("UPDATE console_accounts SET status = ?2, last_tested_at = ?3, "
                               "updated_at = ?3 WHERE id = ?1",
                               id, status, time)),
      kEntity, id);
}

std::expected<void, StorageError> delete_console_account(Connection& conn, std::int64_t id) {
  return changed_or_not_found(
      TRY(sql_of(conn).execute("DELETE FROM console_accounts WHERE id = ?1", id)), kEntity, id);
}

}  // namespace storage::repos
