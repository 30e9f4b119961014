#pragma once

// The engine's secret storage on the desktop: the user's Secret Service
// keyring (libsecret), each secret under its reference in the service
// "com.vantorium.secrets". Calls wait for the keyring (it may ask the user
// to unlock it), so they never run on the main thread. A keyring that stays
// locked, or cannot be reached, is an error, never a missing secret.
#include "platform/secret_storage.h"

namespace platform {

inline constexpr char kCredentialServiceName[] = "com.vantorium.secrets";

class SecretServiceStorage final : public SecretStorage {
 public:
  std::expected<std::optional<std::string>, SecretStorageError> get(std::string_view ref) override;
  std::expected<void, SecretStorageError> set(std::string_view ref,
                                              std::string_view secret) override;
  std::expected<void, SecretStorageError> remove(std::string_view ref) override;
};

}  // namespace platform
