#pragma once

// The engine's credential store on the desktop: the user's Secret Service
// keyring (libsecret), each secret under its reference in the service
// "com.vantorium.secrets". Calls wait for the keyring (it may ask the user
// to unlock it), so they never run on the main thread.
#include "platform/secret_store.h"

namespace vantorium_desktop_lib {

inline constexpr char kCredentialServiceName[] = "com.vantorium.secrets";

class SecretServiceStore final : public platform::SecretStore {
 public:
  std::expected<std::optional<std::string>, platform::SecretStoreError> get(
      std::string_view ref) override;
  std::expected<void, platform::SecretStoreError> set(std::string_view ref,
                                                      std::string_view secret) override;
  std::expected<void, platform::SecretStoreError> remove(std::string_view ref) override;
};

}  // namespace vantorium_desktop_lib
