/*
 * Reads console credentials through the JSON record layer and builds the clients the store
 * analytics use. Two record descriptors map the stored key names onto GoogleSecret and a local
 * Apple secret struct. read_console_secret fetches a reference's text and reads it as either type.
 * The client builders pass the result to the console libraries with the engine's endpoints and
 * clock. load_reports_bucket reads the account's bucket setting, and invalid_reports_bucket_error
 * gives the input error for a bad bucket.
 */
#include "engine/core/console_reports.h"

#include "console-google/service_account.h"
#include "engine/base/db_call.h"
#include "engine/base/secret_store.h"
#include "quor-core/json/record.h"
#include "storage/repos/settings.h"

namespace engine {
namespace json = quor_core::json;

const json::RecordDescriptor& json_record(json::Tag<GoogleSecret>) {
  // The static constexpr table lives for the whole program, so the returned descriptor reference
  // stays valid; serviceAccountJson fills service_account_json, and packageNames fills
  // package_names.
  static constexpr json::Field kFields[] = {
      json::field<&GoogleSecret::service_account_json>("serviceAccountJson"),
      json::field<&GoogleSecret::package_names>("packageNames"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct GoogleSecret", kFields};
  return kRecord;
}

namespace {

// Used only to read the stored text; its members are moved into the secret the App Store Connect
// client is created with.
struct StoredAppleSecret {
  std::string issuer_id;
  std::string key_id;
  std::string private_key_pem;
};

const json::RecordDescriptor& json_record(json::Tag<StoredAppleSecret>) {
  static constexpr json::Field kFields[] = {
      json::field<&StoredAppleSecret::issuer_id>("issuerId"),
      json::field<&StoredAppleSecret::key_id>("keyId"),
      json::field<&StoredAppleSecret::private_key_pem>("privateKeyPem"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct AppleSecret", kFields};
  return kRecord;
}

ApiError reconnect_error(std::string message) {
  return ApiError(ErrorCode::ConsoleNotConnected, std::move(message), ErrorAction::ConnectConsole);
}

// The secret under the reference read as a T; the reader's own text never
// reaches the error, which could quote the secret.
template <typename T>
std::expected<T, ApiError> read_console_secret(platform::SecretStore& secrets,
                                               std::string_view keychain_ref) {
  // A store failure keeps its secret_store_error mapping, while an empty result means nothing is
  // stored under the reference.
  auto stored = secrets.get(keychain_ref);
  if (!stored) return std::unexpected(secret_store_error(stored.error()));
  if (!*stored) {
    return std::unexpected(reconnect_error(
        "Console credentials are missing from the keychain. Reconnect the account."));
  }
  // Any text that cannot be read as T, whatever the reason, gets the same reconnect message.
  auto secret = json::read_text<T>(**stored);
  if (!secret) {
    return std::unexpected(
        reconnect_error("Stored console credentials are unreadable. Reconnect the account."));
  }
  return *std::move(secret);
}

}  // namespace

// A plain forwarder that gives callers in other files the Google reading without the template.
std::expected<GoogleSecret, ApiError> parse_google_secret(platform::SecretStore& secrets,
                                                          std::string_view keychain_ref) {
  return read_console_secret<GoogleSecret>(secrets, keychain_ref);
}

std::expected<std::shared_ptr<const console_apple::AscClient>, ApiError> apple_console_client(
    const Engine& engine, const storage::repos::ConsoleAccountRow& account) {
  auto stored = TRY(read_console_secret<StoredAppleSecret>(engine.secrets(), account.keychain_ref));
  console_apple::AscConfig config;
  // Without a configured base the client keeps its default address.
  if (const auto& base = engine.config().console_endpoints.app_store_connect_base) {
    config.base_url = *base;
  }
  // The engine's clock, shared without ownership: the engine outlives its clients.
  config.clock = std::shared_ptr<const quor_core::Clock>(std::shared_ptr<void>(), &engine.clock());
  auto client = console_apple::AscClient::create(
      {std::move(stored.issuer_id), std::move(stored.key_id), std::move(stored.private_key_pem)},
      std::move(config));
  // Creation failures go through ApiError's Apple console mapping.
  if (!client) return std::unexpected(ApiError::from_apple_console(client.error()));
  return *std::move(client);
}

std::expected<std::shared_ptr<const console_google::PlayReportsClient>, ApiError>
build_reports_client(const Engine& engine, std::string_view keychain_ref) {
  const GoogleSecret secret = TRY(parse_google_secret(engine.secrets(), keychain_ref));
  // The lambda keeps the Google library's own error type, so a failed key parse and a failed
  // client creation are both mapped by the single from_google_console call below.
  auto client = [&]() -> std::expected<std::shared_ptr<const console_google::PlayReportsClient>,
                                       console_google::GoogleConsoleError> {
    // Inside the lambda TRY returns the GoogleConsoleError, not an ApiError.
    const auto key = TRY(console_google::parse_service_account_key(secret.service_account_json));
    console_google::GoogleClientConfig config = console_google::play_reports_endpoints();
    const ConsoleEndpoints& endpoints = engine.config().console_endpoints;
    // Both or neither: a storage base of a test server with Google's own
    // token endpoint would send the assertion to Google.
    if (endpoints.cloud_storage_base && endpoints.oauth_token_url) {
      config.base_url = *endpoints.cloud_storage_base;
      config.token_url = *endpoints.oauth_token_url;
    }
    // As for the Apple client, the empty owner means this pointer never deletes the engine's
    // clock.
    config.clock =
        std::shared_ptr<const quor_core::Clock>(std::shared_ptr<void>(), &engine.clock());
    return console_google::PlayReportsClient::create(key, std::move(config));
  }();
  if (!client) return std::unexpected(ApiError::from_google_console(client.error()));
  return *std::move(client);
}

std::expected<std::optional<std::string>, ApiError> load_reports_bucket(
    const Engine& engine, std::optional<std::int64_t> console_account_id) {
  if (!console_account_id) return std::nullopt;
  // The bucket is stored in the settings under analytics_bucket_key of the account id, so each
  // console account has its own entry.
  return with_db(engine.db(), [&](storage::Connection& conn) {
    return storage::repos::read_setting_text(
        conn, storage::repos::analytics_bucket_key(*console_account_id));
  });
}

ApiError invalid_reports_bucket_error() {
  return ApiError::invalid_input(
      "That isn't a Play Console reports bucket (gs://pubsite_prod_rev_\u2026).");
}

}  // namespace engine
