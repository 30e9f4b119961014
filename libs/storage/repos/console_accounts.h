#pragma once

// The developer-console accounts the user has connected (App Store Connect
// API keys, Google Play service accounts). Projects point to the account
// that can edit their listing; removing an account unbinds them.
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "quor-core/time.h"
#include "quor-core/vocab.h"
#include "storage/connection.h"
#include "storage/error.h"
#include "storage/repos/accounts.h"
#include "storage/row.h"

namespace storage::repos {

struct ConsoleAccountRow : AccountRow {
  quor_core::Store store = quor_core::Store::Apple;
};

std::expected<ConsoleAccountRow, StorageError> map_console_account_row(const Row& row);

// NotFound "console account <id> not found" when missing.
std::expected<ConsoleAccountRow, StorageError> get_console_account(Connection& conn,
                                                                   std::int64_t id);
// The accounts of `store`, or of every store when none is given, by id.
std::expected<std::vector<ConsoleAccountRow>, StorageError> list_console_accounts(
    Connection& conn, std::optional<quor_core::Store> store);
// A keychain reference another console account uses breaks a constraint.
std::expected<ConsoleAccountRow, StorageError> insert_console_account(Connection& conn,
                                                                      quor_core::Store store,
                                                                      const NewAccount& account,
                                                                      quor_core::TimePoint now);
// Sets status, last_tested_at and updated_at; NotFound when missing.
std::expected<void, StorageError> set_console_account_status(Connection& conn, std::int64_t id,
                                                             std::string_view status,
                                                             quor_core::TimePoint time);
// NotFound when missing.
std::expected<void, StorageError> delete_console_account(Connection& conn, std::int64_t id);

}  // namespace storage::repos
