#pragma once

// What the store analytics need of a console account: its App Store
// Connect client, the Cloud Storage client of its Play Console reports and
// the reports bucket the user connected for it. The clients are built from
// the account's credentials in the credential store, against the engine's
// console endpoints (test servers) where it has them.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console-apple/client.h"
#include "console-google/client.h"
#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "storage/repos/console_accounts.h"

namespace engine {

// The credentials of a Google Play console account as the credential store
// keeps them: {"serviceAccountJson", "packageNames"}, or the two in an
// array in that order.
struct GoogleSecret {
  std::string service_account_json;
  std::vector<std::string> package_names;
};

// Reads the secret under `keychain_ref`. A store failure is its
// secret_store_error; a missing secret, or one that does not read,
// console_not_connected with connect_console.
std::expected<GoogleSecret, ApiError> parse_google_secret(platform::SecretStore& secrets,
                                                          std::string_view keychain_ref);

// The App Store Connect client of the account. Its secret is
// {"issuerId", "keyId", "privateKeyPem"}.
std::expected<std::shared_ptr<const console_apple::AscClient>, ApiError> apple_console_client(
    const Engine& engine, const storage::repos::ConsoleAccountRow& account);

// A Cloud Storage client for the account's reports, built afresh.
std::expected<std::shared_ptr<const console_google::PlayReportsClient>, ApiError>
build_reports_client(const Engine& engine, std::string_view keychain_ref);

// The reports bucket stored for the console account, none without one (and
// without touching the database when there is no account).
std::expected<std::optional<std::string>, ApiError> load_reports_bucket(
    const Engine& engine, std::optional<std::int64_t> console_account_id);

// invalid_input "That isn't a Play Console reports bucket (gs://pubsite_prod_rev_…)."
ApiError invalid_reports_bucket_error();

}  // namespace engine
