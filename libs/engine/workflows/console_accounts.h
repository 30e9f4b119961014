#pragma once

// The developer-console accounts: connecting one (its key proven against
// the console, its secret kept in the secret storage, its row in the
// database), testing it again, disconnecting it, and the account a
// project is bound to.
#include <cstdint>
#include <expected>
#include <optional>
#include <stop_token>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/api/action_credentials.h"
#include "engine/base/api_error.h"
#include "quor-core/vocab.h"
#include "storage/repos/console_accounts.h"

namespace engine {

class Engine;

namespace workflows {

// Credentials of the other store fail before any request. The key is
// proven (App Store Connect: the account's apps are listed; Google Play: a
// token, then each package's listing in the order sent, the first failure
// ending it), and only then is the secret kept and the account written
// with the status "ok"; the store's own apps that no account edits yet and
// whose store app the key sees (by app id or bundle id, or package name)
// are bound to it in the same transaction. A database failure removes the
// secret again.
std::expected<void, ApiError> connect_console_account(const Engine& engine, quor_core::Store store,
                                                      const api::ConsoleCredentials& credentials,
                                                      std::stop_token stop = {});

// Proves the stored account again with a fresh client and records "ok" or
// "error: " and the failure's message. A client that cannot be had (the
// secret gone) fails before any status is written; a refused test fails
// with its error after the status was recorded.
std::expected<void, ApiError> test_console_account(const Engine& engine,
                                                   std::string_view account_id,
                                                   std::stop_token stop = {});

// Removes the row, then the cached clients, then the secret, whose
// failure is the result (the row and clients are gone by then).
std::expected<void, ApiError> disconnect_console_account(const Engine& engine,
                                                         std::string_view account_id);

// The account of a project, or console_not_connected with the hint
// connect_console when it has none.
std::expected<storage::repos::ConsoleAccountRow, ApiError> require_console_account(
    const Engine& engine, std::optional<std::int64_t> account_id);

}  // namespace workflows
}  // namespace engine
