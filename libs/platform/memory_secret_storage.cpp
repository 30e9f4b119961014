/*
 * Keeps secrets in a map guarded by one mutex, so get, set and remove may be called from several
 * threads, and none of them ever returns an error.
 */
#include "platform/memory_secret_storage.h"

namespace platform {

std::expected<std::optional<std::string>, SecretStorageError> MemorySecretStorage::get(
    std::string_view ref) {
  std::lock_guard lock(mutex_);
  // The map's transparent comparator lets a string_view be looked up without first building a
  // string.
  auto found = secrets_.find(ref);
  if (found == secrets_.end()) return std::nullopt;
  return found->second;
}

std::expected<void, SecretStorageError> MemorySecretStorage::set(std::string_view ref,
                                                                 std::string_view secret) {
  std::lock_guard lock(mutex_);
  secrets_.insert_or_assign(std::string(ref), std::string(secret));
  return {};
}

std::expected<void, SecretStorageError> MemorySecretStorage::remove(std::string_view ref) {
  std::lock_guard lock(mutex_);
  if (auto found = secrets_.find(ref); found != secrets_.end()) secrets_.erase(found);
  return {};
}

}  // namespace platform
