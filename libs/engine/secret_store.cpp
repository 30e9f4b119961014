#include "engine/secret_store.h"

namespace engine {

ApiError secret_store_error(std::string_view store_text) {
  return ApiError("secret_store_error", "keychain error: " + std::string(store_text));
}

}  // namespace engine
