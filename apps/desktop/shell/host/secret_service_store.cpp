/*
 * Stores, reads and removes the engine's secrets in the user's Secret Service keyring through
 * libsecret's synchronous password calls. Every item is found by one string attribute, "ref",
 * under the schema named kCredentialServiceName. Any GError becomes a SecretStoreError carrying
 * the library's message.
 */
#include "shell/host/secret_service_store.h"

#include <libsecret/secret.h>

#include <string>

namespace vantorium_desktop_lib {
namespace {

// The schema is static, so the pointer stays valid for every call. Its attribute list ends with a
// null name, and with no schema flags, lookups also match the schema name.
const SecretSchema* schema() {
  static const SecretSchema kSchema = {
      kCredentialServiceName,
      SECRET_SCHEMA_NONE,
      {{"ref", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr};
  return &kSchema;
}

// The store's own text; never holds the secret.
platform::SecretStoreError store_error(GError* error) {
  // Takes ownership of the GError: its message is copied before the error is freed.
  platform::SecretStoreError failure{error->message};
  g_error_free(error);
  return failure;
}

}  // namespace

std::expected<std::optional<std::string>, platform::SecretStoreError> SecretServiceStore::get(
    std::string_view ref) {
  const std::string key(ref);
  GError* error = nullptr;
  gchar* secret =
      secret_password_lookup_sync(schema(), nullptr, &error, "ref", key.c_str(), nullptr);
  // The error is checked before the result; a null result without an error means nothing is stored
  // under ref.
  if (error) return std::unexpected(store_error(error));
  if (!secret) return std::nullopt;
  std::string value(secret);
  secret_password_free(secret);  // wipes the copy libsecret made
  return value;
}

std::expected<void, platform::SecretStoreError> SecretServiceStore::set(std::string_view ref,
                                                                        std::string_view secret) {
  const std::string key(ref);
  const std::string value(secret);
  // The label is what keyring managers show; it contains the ref but not the secret.
  const std::string label = "Vantorium " + key;
  GError* error = nullptr;
  secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(),
                             nullptr, &error, "ref", key.c_str(), nullptr);
  if (error) return std::unexpected(store_error(error));
  return {};
}

std::expected<void, platform::SecretStoreError> SecretServiceStore::remove(std::string_view ref) {
  const std::string key(ref);
  GError* error = nullptr;
  // Only the error is checked, so removing a ref with nothing stored still succeeds.
  secret_password_clear_sync(schema(), nullptr, &error, "ref", key.c_str(), nullptr);
  if (error) return std::unexpected(store_error(error));
  return {};
}

}  // namespace vantorium_desktop_lib
