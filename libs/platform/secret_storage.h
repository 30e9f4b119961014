#pragma once

// The handle on a secret storage: secret texts kept under a reference
// (the database keeps only the reference). A secret never reaches a log or
// an error text.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A secret storage that failed, in its own words; never the secret.
struct SecretStorageError {
  std::string detail;

  const std::string& message() const { return detail; }

  friend bool operator==(const SecretStorageError&, const SecretStorageError&) = default;
};

class SecretStorage {
 public:
  virtual ~SecretStorage() = default;

  // Nothing when no secret is stored under the reference.
  virtual std::expected<std::optional<std::string>, SecretStorageError> get(
      std::string_view ref) = 0;
  // Creates or replaces the secret.
  virtual std::expected<void, SecretStorageError> set(std::string_view ref,
                                                      std::string_view secret) = 0;
  // Removing a missing secret is no error.
  virtual std::expected<void, SecretStorageError> remove(std::string_view ref) = 0;
};

}  // namespace platform
