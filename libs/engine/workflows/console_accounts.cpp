/*
 * Connects, retests, disconnects and looks up developer-console accounts for App Store Connect and
 * Google Play. Connecting proves the key with live requests through the prove overload that
 * matches the credentials variant. It then keeps the secret and, in one transaction, inserts the
 * account, marks it ok and binds matching projects. Testing drops any cached client, probes with
 * the stored secret and records the status. Disconnecting deletes the row first, then the cached
 * clients, then the secret.
 */
#include "engine/workflows/console_accounts.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "console-apple/reads.h"
#include "console-google/edits.h"
#include "console-google/service_account.h"
#include "engine/base/args.h"
#include "engine/base/console_errors.h"
#include "engine/base/db_call.h"
#include "engine/base/secret_storage.h"
#include "engine/core/engine.h"
#include "quor-core/text/utf8.h"
#include "storage/repos/projects.h"
#include "storage/sql.h"

namespace engine::workflows {
namespace {

namespace repos = storage::repos;
using quor_core::Store;
using quor_core::utf8::trim_white_space;

// What a proven key gives: the secret to keep, who the account is, and
// the ids it sees of the store's apps (App Store Connect app ids and bundle
// ids, Google Play package names).
struct ProvenKey {
  std::string secret;
  std::string identity;
  std::vector<std::string> app_ids;
};

// The token is fetched first, so bad key material fails once before any package read. Packages are
// then read in order, with the stop token checked before each and the first failure ending the
// probe. An empty list proves the token alone.
std::expected<void, ApiError> probe_google_packages(const console_google::PlayClient& client,
                                                    const std::vector<std::string>& packages,
                                                    std::stop_token stop) {
  if (auto token = fetch_play_access_token(client); !token) {
    return std::unexpected(map_google_console_error(token.error()));
  }
  for (const std::string& package : packages) {
    if (stop.stop_requested()) return std::unexpected(ApiError(ErrorCode::Cancelled, "stopped"));
    if (auto read = console_google::test_google_console(client, package, stop); !read) {
      return std::unexpected(map_google_console_error(read.error()));
    }
  }
  return {};
}

std::expected<ProvenKey, ApiError> prove(const Engine& engine,
                                         const api::AppleConsoleCredentials& apple,
                                         std::stop_token stop) {
  // Issuer and key ids are trimmed of white space; the private key text is passed as given.
  const console_apple::AppleSecret secret{std::string(trim_white_space(apple.issuer_id)),
                                          std::string(trim_white_space(apple.key_id)),
                                          apple.private_key_pem};
  const auto client =
      TRY(build_asc_client(engine.config().console_endpoints, engine.http().clock(), secret));
  auto apps = console_apple::list_asc_apps(*client, std::move(stop));
  if (!apps) return std::unexpected(map_apple_console_error(apps.error()));
  std::vector<std::string> app_ids;
  // Each app adds its id and, when set, its bundle id, so a project's store app id can match
  // either.
  for (console_apple::AscApp& app : *apps) {
    app_ids.push_back(std::move(app.id));
    if (!app.bundle_id.empty()) app_ids.push_back(std::move(app.bundle_id));
  }
  // The identity is the key id, a middle dot, then the issuer id.
  return ProvenKey{apple_secret_text(secret), secret.key_id + " \u00b7 " + secret.issuer_id,
                   std::move(app_ids)};
}

std::expected<ProvenKey, ApiError> prove(const Engine& engine,
                                         const api::GoogleConsoleCredentials& google,
                                         std::stop_token stop) {
  const auto client = TRY(build_play_client(engine.config().console_endpoints,
                                            engine.http().clock(), google.service_account_json));
  TRY(probe_google_packages(*client, google.package_names, std::move(stop)));
  // The key is parsed after the probe only for its client email, which is the identity. The
  // package names sent are the ids the key sees.
  const auto key = console_google::parse_service_account_key(google.service_account_json);
  if (!key) return std::unexpected(map_google_console_error(key.error()));
  return ProvenKey{google_secret_text({google.service_account_json, google.package_names}),
                   key->client_email, google.package_names};
}

// Binds the store's own apps that no account edits yet to the new account
// when it sees their store app: an app added before its account was
// connected publishes without another step.
std::expected<void, storage::StorageError> link_seen_projects(storage::Connection& conn,
                                                              Store store, std::int64_t account,
                                                              const std::vector<std::string>& seen,
                                                              quor_core::TimePoint now) {
  // A project is bound only if it belongs to this store, is of kind Mine, has no account yet and
  // has a store app id that is among the seen ids. Each bound project gets a patch that sets just
  // the account.
  for (const repos::Project& project : TRY(repos::list_projects(conn))) {
    if (project.store != store || project.kind != repos::ProjectKind::Mine ||
        project.console_account_id || !project.store_app_id ||
        std::ranges::find(seen, *project.store_app_id) == seen.end()) {
      continue;
    }
    repos::ProjectPatch patch;
    patch.console_account_id.emplace(account);
    TRY(repos::update_project_row(conn, project.id, patch, now));
  }
  return {};
}

// Any credentials other than the Apple alternative count as Google.
Store credentials_store(const api::ConsoleCredentials& credentials) {
  return std::holds_alternative<api::AppleConsoleCredentials>(credentials) ? Store::Apple
                                                                           : Store::Google;
}

// The probe's outcome once the client was had; a client failure returns
// before any status is written.
std::expected<std::expected<void, ApiError>, ApiError> run_probe(
    const Engine& engine, const repos::ConsoleAccountRow& account, std::stop_token stop) {
  // The outer error means no client could be had, and no status is written. The inner value is the
  // probe's outcome, which the caller records.
  if (account.store == Store::Apple) {
    const auto client = TRY(engine.console_clients().apple(account.keychain_ref));
    if (auto tested = console_apple::test_apple_console(*client, std::move(stop)); !tested)
      return std::expected<void, ApiError>(
          std::unexpected(map_apple_console_error(tested.error())));
    return std::expected<void, ApiError>();
  }
  const auto google = TRY(engine.console_clients().google(account.keychain_ref));
  return probe_google_packages(*google.client, google.package_names, std::move(stop));
}

}  // namespace

std::expected<void, ApiError> connect_console_account(const Engine& engine, Store store,
                                                      const api::ConsoleCredentials& credentials,
                                                      std::stop_token stop) {
  // A mismatch fails before any network request or secret write.
  if (credentials_store(credentials) != store) {
    return std::unexpected(ApiError::invalid_input("credentials are for the other store"));
  }
  const ProvenKey proven =
      TRY(std::visit([&](const auto& given) { return prove(engine, given, stop); }, credentials));
  // This is a reference into the credentials, valid for the whole call. An absent label falls back
  // to the identity as the account's name.
  const std::optional<std::string>& label =
      std::visit([](const auto& given) -> const std::optional<std::string>& { return given.label; },
                 credentials);
  // The callback receives the reference under which the secret was kept. The row stores only that
  // reference.
  return keep_secret_for(
      engine.secrets(), "console", proven.secret,
      [&](const std::string& reference) -> std::expected<void, ApiError> {
        const quor_core::TimePoint now = engine.clock().now();
        const repos::NewAccount account(label.value_or(proven.identity), reference,
                                        proven.identity);
        return with_db(engine.db(), [&](storage::Connection& conn) {
          // The insert, the status and the binding share one transaction, so a failure while
          // binding leaves no half-written account.
          return storage::run_atomic(conn, [&]() -> std::expected<void, storage::StorageError> {
            const auto row = TRY(repos::insert_console_account(conn, store, account, now));
            TRY(repos::set_console_account_status(conn, row.id, "ok", now));
            return link_seen_projects(conn, store, row.id, proven.app_ids, now);
          });
        });
      });
}

std::expected<void, ApiError> test_console_account(const Engine& engine,
                                                   std::string_view account_id,
                                                   std::stop_token stop) {
  const std::int64_t id = TRY(parse_id_arg("account", account_id));
  const auto account = TRY(with_db(engine.db(), [id](storage::Connection& conn) {
    return repos::get_console_account(conn, id);
  }));
  // The test uses the credentials as they are stored now.
  engine.console_clients().forget(account.keychain_ref);
  auto outcome = TRY(run_probe(engine, account, std::move(stop)));
  // Worked: a refused probe with the message "forbidden" records "error: forbidden". The status is
  // written before the outcome is returned.
  const std::string status = outcome ? "ok" : "error: " + outcome.error().message;
  TRY(with_db(engine.db(), [&](storage::Connection& conn) {
    return repos::set_console_account_status(conn, id, status, engine.clock().now());
  }));
  return outcome;
}

std::expected<void, ApiError> disconnect_console_account(const Engine& engine,
                                                         std::string_view account_id) {
  const std::int64_t id = TRY(parse_id_arg("account", account_id));
  // Reading and deleting in one transaction keeps the row, so its keychain reference is still
  // available after the delete.
  const auto account = TRY(with_db(engine.db(), [id](storage::Connection& conn) {
    return storage::run_atomic(
        conn, [&]() -> std::expected<repos::ConsoleAccountRow, storage::StorageError> {
          auto row = TRY(repos::get_console_account(conn, id));
          TRY(repos::delete_console_account(conn, id));
          return row;
        });
  }));
  engine.console_clients().forget(account.keychain_ref);
  // The secret is removed last. Its failure is the result, although the row and the cached client
  // are already gone.
  if (auto removed = engine.secrets().remove(account.keychain_ref); !removed) {
    return std::unexpected(secret_storage_error(removed.error()));
  }
  return {};
}

std::expected<repos::ConsoleAccountRow, ApiError> require_console_account(
    const Engine& engine, std::optional<std::int64_t> account_id) {
  // A missing id fails at once with ConsoleNotConnected and the ConnectConsole action. Otherwise
  // the result is whatever get_console_account returns for the id.
  if (!account_id) {
    return std::unexpected(ApiError(ErrorCode::ConsoleNotConnected,
                                    "Connect a developer account that can edit this app.",
                                    ErrorAction::ConnectConsole));
  }
  return with_db(engine.db(), [id = *account_id](storage::Connection& conn) {
    return repos::get_console_account(conn, id);
  });
}

}  // namespace engine::workflows
