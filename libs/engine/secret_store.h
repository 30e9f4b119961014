#pragma once

// The engine's handle on the OS credential store: secret texts kept under a
// reference (see new_prefixed_id). The database keeps only the reference.
// A secret never reaches a log or an error text.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "engine/api_error.h"

namespace engine {

class SecretStore {
 public:
  virtual ~SecretStore() = default;

  // Nothing when no secret is stored under the reference.
  virtual std::expected<std::optional<std::string>, ApiError> get(std::string_view ref) = 0;
  // Creates or replaces the secret.
  virtual std::expected<void, ApiError> set(std::string_view ref, std::string_view secret) = 0;
  // Removing a missing secret is no error.
  virtual std::expected<void, ApiError> remove(std::string_view ref) = 0;
};

// The failure of a credential store: "secret_store_error" with
// "keychain error: " and the store's own text.
ApiError secret_store_error(std::string_view store_text);

}  // namespace engine
