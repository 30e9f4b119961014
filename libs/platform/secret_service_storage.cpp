/*
 * Stores secrets in the Secret Service keyring through libsecret's blocking calls. Each item
 * carries one string attribute, ref, under the schema named kCredentialServiceName. get and remove
 * find items through find_secret_items, which asks for unlocking as it searches; set goes through
 * the password call, which replaces a matching item. GLib errors become SecretStorageError holding
 * the keyring's message.
 */
#include "platform/secret_service_storage.h"

#include <libsecret/secret.h>

#include <memory>
#include <string>

#include "quor-core/try.h"

namespace platform {
namespace {

const SecretSchema* schema() {
  // A function-local static is built once, and its address stays valid for every call; the
  // null-named entry ends the attribute list.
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

// The keyring's own text; never holds the secret.
SecretStorageError store_error(GError* error) {
  // The message is copied before g_error_free releases the GError, which this function takes over.
  SecretStorageError failure{error->message};
  g_error_free(error);
  return failure;
}

struct SecretItemsFree {
  void operator()(GList* items) const { g_list_free_full(items, g_object_unref); }
};
using SecretItems = std::unique_ptr<GList, SecretItemsFree>;

// The keyring's items under the reference (none: an empty list). A locked
// keyring is asked to unlock them; one that stays locked withholds their
// secrets.
std::expected<SecretItems, SecretStorageError> find_secret_items(std::string_view ref,
                                                                 bool load_secrets) {
  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
  if (error) return std::unexpected(store_error(error));
  const std::string key(ref);
  GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
  // The table neither copies nor frees its keys or values, so `key` must outlive the search; the
  // table is unreffed before `key` goes out of scope.
  g_hash_table_insert(attributes, const_cast<char*>("ref"), const_cast<char*>(key.c_str()));
  const auto flags = static_cast<SecretSearchFlags>(
      SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK | (load_secrets ? SECRET_SEARCH_LOAD_SECRETS : 0));
  SecretItems items(
      secret_service_search_sync(service, schema(), attributes, flags, nullptr, &error));
  g_hash_table_unref(attributes);
  // The service and the table are released whether or not the search failed; the item list, which
  // may be null, belongs to SecretItems.
  g_object_unref(service);
  if (error) return std::unexpected(store_error(error));
  return items;
}

}  // namespace

std::expected<std::optional<std::string>, SecretStorageError> SecretServiceStorage::get(
    std::string_view ref) {
  const SecretItems items = TRY(find_secret_items(ref, /*load_secrets=*/true));
  if (!items) return std::nullopt;
  // A null list means no item matched; otherwise only the first match is read.
  SecretValue* secret = secret_item_get_secret(SECRET_ITEM(items->data));
  // Found but withheld: reading it as missing would lose the user's account.
  if (!secret) return std::unexpected(SecretStorageError{"the keyring is locked"});
  const char* text = secret_value_get_text(secret);
  std::optional<std::string> value;
  if (text) value = text;
  secret_value_unref(secret);  // wipes libsecret's copy
  if (!value) return std::unexpected(SecretStorageError{"the stored secret is not text"});
  return value;
}

std::expected<void, SecretStorageError> SecretServiceStorage::set(std::string_view ref,
                                                                  std::string_view secret) {
  const std::string key(ref);
  const std::string value(secret);
  const std::string label = "Vantorium " + key;
  GError* error = nullptr;
  // Replaces an item of the same reference.
  secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(),
                             nullptr, &error, "ref", key.c_str(), nullptr);
  if (error) return std::unexpected(store_error(error));
  return {};
}

std::expected<void, SecretStorageError> SecretServiceStorage::remove(std::string_view ref) {
  const SecretItems items = TRY(find_secret_items(ref, /*load_secrets=*/false));
  // Every match is deleted; the first failure stops the loop and leaves the later items in place.
  for (GList* item = items.get(); item; item = item->next) {
    GError* error = nullptr;
    secret_item_delete_sync(SECRET_ITEM(item->data), nullptr, &error);
    if (error) return std::unexpected(store_error(error));
  }
  return {};
}

}  // namespace platform
