#pragma once

// The credential store at the command boundary: its failures become
// "secret_store_error" with "keychain error: " and the store's own text.
#include "engine/base/api_error.h"
#include "platform/secret_store.h"

namespace engine {

ApiError secret_store_error(const platform::SecretStoreError& error);

}  // namespace engine
