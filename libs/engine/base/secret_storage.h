#pragma once

// The secret storage at the command boundary: its failures become
// "secret_store_error" with "keychain error: " and the keyring's own text.
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/base/api_error.h"
#include "engine/base/prefixed_id.h"
#include "platform/secret_storage.h"

namespace engine {

ApiError secret_storage_error(const platform::SecretStorageError& error);

// Keeps `secret` under a new reference made from `prefix`, then runs
// `record(reference)`, the database write that points at it, which returns
// a std::expected with an ApiError. When the write fails the secret is
// removed again (a failing removal is only clutter in the keyring) and the
// write's error comes back, so no secret outlives a failed write. A secret
// storage that cannot keep the secret fails before anything is written.
template <typename Record>
std::invoke_result_t<Record&, const std::string&> keep_secret_for(platform::SecretStorage& secrets,
                                                                  std::string_view prefix,
                                                                  std::string_view secret,
                                                                  Record&& record) {
  const std::string reference = new_prefixed_id(prefix);
  if (auto stored = secrets.set(reference, secret); !stored) {
    return std::unexpected(secret_storage_error(stored.error()));
  }
  auto written = record(reference);
  if (!written) (void)secrets.remove(reference);
  return written;
}

}  // namespace engine
