#include "engine/base/secret_storage.h"

namespace engine {

ApiError secret_store_error(const platform::SecretStoreError& error) {
  return ApiError(ErrorCode::SecretStoreError, "keychain error: " + error.message());
}

}  // namespace engine
