/*
 * Builds the SecretStoreError for a credential store failure from the store's text.
 */
#include "engine/secret_store.h"

namespace engine {

ApiError secret_store_error(std::string_view store_text) {
  return ApiError(ErrorCode::SecretStoreError, "keychain error: " + std::string(store_text));
}

}  // namespace engine
