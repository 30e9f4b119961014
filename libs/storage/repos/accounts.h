#pragma once

// What console accounts and popularity accounts share: the values of an
// account to store, their check, and the columns every account row has.
// Only a reference to the secret is stored; the secret stays in the OS
// secret storage.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "quor-core/time.h"
#include "storage/error.h"
#include "storage/row.h"

namespace storage::repos {

struct NewAccount {
  NewAccount(std::string label, std::string keychain_ref,
             std::optional<std::string> identity = std::nullopt)
      : label(std::move(label)),
        keychain_ref(std::move(keychain_ref)),
        identity(std::move(identity)) {}

  std::string label;
  std::string keychain_ref;
  std::optional<std::string> identity;  // non-secret; stored unchanged
};

// The columns of every account read, in order; a read appends the column of
// its own key ("store" or "source").
inline constexpr std::string_view kAccountColumns =
    "id, label, identity, keychain_ref, status, last_tested_at, created_at, updated_at, ";

// The fields of kAccountColumns.
struct AccountRow {
  std::int64_t id = 0;
  std::string label;
  std::optional<std::string> identity;
  std::string keychain_ref;
  std::optional<std::string> status;  // outcome of the last test, in the caller's words
  std::optional<quor_core::TimePoint> last_tested_at;
  quor_core::TimePoint created_at;
  quor_core::TimePoint updated_at;
};

// The account with label and keychain reference trimmed, or Invalid
// "account label must not be empty" / "keychain reference must not be empty"
// (the label is checked first).
std::expected<NewAccount, StorageError> validate_new_account(const NewAccount& account);

// Reads the kAccountColumns, columns 0 to 7.
std::expected<AccountRow, StorageError> map_account_columns(const Row& row);

}  // namespace storage::repos
