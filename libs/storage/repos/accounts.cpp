/*
 * Checks a new account's values and reads the shared leading account columns of a row into an
 * AccountRow.
 */
#include "storage/repos/accounts.h"

#include "quor-core/try.h"
#include "storage/values.h"

namespace storage::repos {

std::expected<NewAccount, StorageError> validate_new_account(const NewAccount& account) {
  // The label is checked before the keychain reference, so when both are blank the error names the
  // label; the identity is passed on unchanged, untrimmed.
  std::string label = TRY(required_text("account label", account.label));
  std::string keychain_ref = TRY(required_text("keychain reference", account.keychain_ref));
  return NewAccount(std::move(label), std::move(keychain_ref), account.identity);
}

std::expected<AccountRow, StorageError> map_account_columns(const Row& row) {
  AccountRow a;
  // Indices follow kAccountColumns; the key column a read appends ("store" or "source") comes at
  // index 8 and is left to the caller.
  a.id = TRY(row.get<std::int64_t>(0));
  a.label = TRY(row.get<std::string>(1));
  a.identity = TRY(row.get<std::optional<std::string>>(2));
  a.keychain_ref = TRY(row.get<std::string>(3));
  a.status = TRY(row.get<std::optional<std::string>>(4));
  a.last_tested_at = TRY(row.get<std::optional<quor_core::TimePoint>>(5));
  a.created_at = TRY(row.get<quor_core::TimePoint>(6));
  a.updated_at = TRY(row.get<quor_core::TimePoint>(7));
  return a;
}

}  // namespace storage::repos
