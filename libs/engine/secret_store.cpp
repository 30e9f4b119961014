#include "engine/secret_store.h"

namespace engine {

ApiError secret_store_error(const platform::SecretStoreError& error) {
  return ApiError("secret_store_error", "keychain error: " + error.message());
}

}  // namespace engine
