/*
 * Wraps a secret storage failure as SecretStorageError with the "keychain error: " prefix.
 */
#include "engine/base/secret_storage.h"

namespace engine {

ApiError secret_storage_error(const platform::SecretStorageError& error) {
  return ApiError(ErrorCode::SecretStorageError, "keychain error: " + error.message());
}

}  // namespace engine
