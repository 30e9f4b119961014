#pragma once

// A secret storage that keeps its secrets in memory, for tests and for an
// engine without an OS secret storage.
#include <map>
#include <mutex>

#include "platform/secret_storage.h"

namespace platform {

class MemorySecretStorage final : public SecretStorage {
 public:
  std::expected<std::optional<std::string>, SecretStorageError> get(std::string_view ref) override;
  std::expected<void, SecretStorageError> set(std::string_view ref,
                                              std::string_view secret) override;
  std::expected<void, SecretStorageError> remove(std::string_view ref) override;

 private:
  std::mutex mutex_;
  std::map<std::string, std::string, std::less<>> secrets_;
};

}  // namespace platform
