/*
 * Turns stored console credentials into API clients. The public accessors fetch a secret through
 * read_secret, which separates a storage failure from an absent entry. They parse the JSON text
 * with the matching parser here and build a client against the configured endpoints. The App Store
 * Connect and Play clients are cached per keychain reference. The two text writers produce the
 * same key names the parsers expect; reports clients are never cached, and forget drops a
 * reference's cached clients.
 */
#include "engine/core/console_clients.h"

#include <nlohmann/json.hpp>

#include "console-google/service_account.h"
#include "engine/base/console_errors.h"
#include "engine/base/secret_storage.h"
#include "quor-core/try.h"

namespace engine {
namespace {

// Both errors carry ConnectConsole so the caller can offer reconnection: missing_secret when
// nothing is stored under the reference, unreadable_secret when the stored text does not have the
// expected shape.
ApiError missing_secret() {
  return ApiError(ErrorCode::ConsoleNotConnected,
                  "Console credentials are missing from the system keyring. Reconnect the account.",
                  ErrorAction::ConnectConsole);
}

ApiError unreadable_secret() {
  return ApiError(ErrorCode::ConsoleNotConnected,
                  "Stored console credentials are unreadable. Reconnect the account.",
                  ErrorAction::ConnectConsole);
}

// The text member `key` of a stored secret; none when missing or not text.
const std::string* text_member(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return nullptr;
  // The pointer points into `object`, so it is valid only while that JSON value lives; each parser
  // copies from it before returning.
  return found->get_ptr<const std::string*>();
}

std::expected<console_apple::AppleSecret, ApiError> parse_apple_secret(std::string_view text) {
  // With exceptions turned off, malformed text parses to a discarded value, which is not an
  // object, so bad JSON yields unreadable_secret and nothing is thrown.
  const nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
  if (!value.is_object()) return std::unexpected(unreadable_secret());
  const std::string* issuer = text_member(value, "issuerId");
  const std::string* key_id = text_member(value, "keyId");
  const std::string* pem = text_member(value, "privateKeyPem");
  // All three members must be present and text; any extra members are ignored.
  if (!issuer || !key_id || !pem) return std::unexpected(unreadable_secret());
  return console_apple::AppleSecret{*issuer, *key_id, *pem};
}

std::expected<GoogleSecret, ApiError> parse_google_secret(std::string_view text) {
  const nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
  if (!value.is_object()) return std::unexpected(unreadable_secret());
  const std::string* key = text_member(value, "serviceAccountJson");
  const auto packages = value.find("packageNames");
  // packageNames must be present and an array; an empty array is accepted and yields no packages.
  if (!key || packages == value.end() || !packages->is_array())
    return std::unexpected(unreadable_secret());
  GoogleSecret secret{*key, {}};
  for (const nlohmann::json& name : *packages) {
    // A single non-text entry makes the whole secret unreadable, not just that entry.
    if (!name.is_string()) return std::unexpected(unreadable_secret());
    secret.package_names.push_back(name.get<std::string>());
  }
  return secret;
}

}  // namespace

std::string apple_secret_text(const console_apple::AppleSecret& secret) {
  // ordered_json keeps insertion order, so the dumped text lists the members in this order,
  // compactly on one line.
  nlohmann::ordered_json value;
  value["issuerId"] = secret.issuer_id;
  value["keyId"] = secret.key_id;
  value["privateKeyPem"] = secret.private_key_pem;
  return value.dump();
}

std::string google_secret_text(const GoogleSecret& secret) {
  nlohmann::ordered_json value;
  value["serviceAccountJson"] = secret.service_account_json;
  // The vector is written as a JSON array of strings, the shape parse_google_secret reads back.
  value["packageNames"] = secret.package_names;
  return value.dump();
}

std::expected<std::shared_ptr<const console_apple::AscClient>, ApiError> build_asc_client(
    const ConsoleEndpoints& endpoints, std::shared_ptr<const quor_core::Clock> clock,
    const console_apple::AppleSecret& secret) {
  console_apple::AscConfig config;
  // Without an override the base URL keeps AscConfig's default.
  if (endpoints.app_store_connect_base) config.base_url = *endpoints.app_store_connect_base;
  config.clock = std::move(clock);
  auto client = console_apple::AscClient::create(secret, std::move(config));
  // Creation errors, such as a key the client cannot use, go through the Apple console error map.
  if (!client) return std::unexpected(map_apple_console_error(client.error()));
  return *std::move(client);
}

std::expected<std::shared_ptr<const console_google::PlayClient>, ApiError> build_play_client(
    const ConsoleEndpoints& endpoints, std::shared_ptr<const quor_core::Clock> clock,
    std::string_view service_account_json) {
  // The service-account key is parsed before any config is built, so a bad key never reaches
  // client creation.
  const auto key = console_google::parse_service_account_key(service_account_json);
  if (!key) return std::unexpected(map_google_console_error(key.error()));
  console_google::GoogleClientConfig config = console_google::play_api_endpoints();
  // The two replace Google's own together, or not at all.
  if (endpoints.play_developer_base && endpoints.oauth_token_url) {
    // When only one of the two is set, both stay at play_api_endpoints' values.
    config.base_url = *endpoints.play_developer_base;
    config.token_url = *endpoints.oauth_token_url;
  }
  config.clock = std::move(clock);
  auto client = console_google::PlayClient::create(*key, std::move(config));
  if (!client) return std::unexpected(map_google_console_error(client.error()));
  return *std::move(client);
}

std::expected<std::shared_ptr<const console_google::PlayReportsClient>, ApiError>
build_reports_client(const ConsoleEndpoints& endpoints,
                     std::shared_ptr<const quor_core::Clock> clock,
                     std::string_view service_account_json) {
  const auto key = console_google::parse_service_account_key(service_account_json);
  if (!key) return std::unexpected(map_google_console_error(key.error()));
  console_google::GoogleClientConfig config = console_google::play_reports_endpoints();
  // Both or neither: a test server's storage with Google's own token
  // endpoint would send the signed assertion to Google.
  if (endpoints.cloud_storage_base && endpoints.oauth_token_url) {
    config.base_url = *endpoints.cloud_storage_base;
    config.token_url = *endpoints.oauth_token_url;
  }
  config.clock = std::move(clock);
  auto client = console_google::PlayReportsClient::create(*key, std::move(config));
  if (!client) return std::unexpected(map_google_console_error(client.error()));
  return *std::move(client);
}

ConsoleClients::ConsoleClients(ConsoleEndpoints endpoints,
                               std::shared_ptr<platform::SecretStorage> secrets,
                               std::shared_ptr<const quor_core::Clock> clock)
    : endpoints_(std::move(endpoints)), secrets_(std::move(secrets)), clock_(std::move(clock)) {}

// There are three outcomes: a storage error is mapped by secret_storage_error, an empty optional
// means no entry, and otherwise the stored text is moved out.
std::expected<std::string, ApiError> ConsoleClients::read_secret(
    std::string_view keychain_ref) const {
  auto secret = secrets_->get(keychain_ref);
  if (!secret) return std::unexpected(secret_storage_error(secret.error()));
  if (!*secret) return std::unexpected(missing_secret());
  return **std::move(secret);
}

std::expected<GoogleSecret, ApiError> ConsoleClients::read_google_secret(
    std::string_view keychain_ref) const {
  const std::string text = TRY(read_secret(keychain_ref));
  // This resolves to the local overload that takes the text.
  return parse_google_secret(text);
}

std::expected<std::shared_ptr<const console_apple::AscClient>, ApiError> ConsoleClients::apple(
    std::string_view keychain_ref) const {
  {
    const std::lock_guard lock(apple_lock_);
    // The map's std::less<> comparator lets the string_view be looked up without building a
    // std::string; the key is copied into a std::string only on insert.
    if (const auto found = apple_.find(keychain_ref); found != apple_.end()) return found->second;
  }
  const std::string text = TRY(read_secret(keychain_ref));
  const auto secret = TRY(parse_apple_secret(text));
  auto client = TRY(build_asc_client(endpoints_, clock_, secret));
  const std::lock_guard lock(apple_lock_);
  apple_.insert_or_assign(std::string(keychain_ref), client);
  return client;
}

std::expected<ConsoleClients::Google, ApiError> ConsoleClients::google(
    std::string_view keychain_ref) const {
  // Unlike apple(), the secret is read before the cache lookup, so a missing or unreadable secret
  // fails the call even when a client is cached.
  GoogleSecret secret = TRY(read_google_secret(keychain_ref));
  {
    const std::lock_guard lock(google_lock_);
    if (const auto found = google_.find(keychain_ref); found != google_.end())
      return Google{found->second, std::move(secret.package_names)};
  }
  auto client = TRY(build_play_client(endpoints_, clock_, secret.service_account_json));
  const std::lock_guard lock(google_lock_);
  google_.insert_or_assign(std::string(keychain_ref), client);
  return Google{std::move(client), std::move(secret.package_names)};
}

std::expected<std::shared_ptr<const console_google::PlayReportsClient>, ApiError>
ConsoleClients::play_reports(std::string_view keychain_ref) const {
  // No lock is taken, because nothing cached is read or written.
  const GoogleSecret secret = TRY(read_google_secret(keychain_ref));
  return build_reports_client(endpoints_, clock_, secret.service_account_json);
}

// The two locks are taken one after the other and never held together; a reference that is not
// cached changes nothing.
void ConsoleClients::forget(std::string_view keychain_ref) const {
  {
    const std::lock_guard lock(apple_lock_);
    // Finding first and then erasing by iterator lets the string_view key work with the
    // comparator.
    if (const auto found = apple_.find(keychain_ref); found != apple_.end()) apple_.erase(found);
  }
  const std::lock_guard lock(google_lock_);
  if (const auto found = google_.find(keychain_ref); found != google_.end()) google_.erase(found);
}

}  // namespace engine
