/*
 * Checks small helpers: random prefixed ids, hex encoding, and the mapping of an HTTP client build
 * error and a secret-store error into ApiError values with fixed message prefixes.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "engine/base/http_client_error.h"
#include "engine/base/prefixed_id.h"
#include "engine/base/secret_storage.h"

namespace engine {
namespace {

TEST(PrefixedId, IsThePrefixADotAnd24LowerHexDigitsAndDiffersEachTime) {
  std::string first = new_prefixed_id("console");
  std::string second = new_prefixed_id("console");
  EXPECT_NE(first, second);
  for (const std::string& id : {first, second}) {
    // Expected length is prefix, dot and 24 digits: 8 + 24 = 32 characters for console.
    ASSERT_EQ(id.size(), std::string("console.").size() + 24) << id;
    EXPECT_TRUE(id.starts_with("console.")) << id;
    // Starting at offset 8 skips console. so only the hex part is checked for lower-case digits.
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef", 8), std::string::npos) << id;
  }
}

TEST(EncodeHex, WritesTheHighNibbleFirst) {
  const std::array<std::uint8_t, 3> bytes = {0, 255, 16};
  // 0 gives 00, 255 gives ff, 16 gives 10: two digits per byte, high nibble first.
  EXPECT_EQ(encode_hex_into(bytes, kLowerHexDigits), "00ff10");
}

TEST(InternalHttpClientError, PassesAClientThroughAndNamesABuildFailure) {
  std::expected<int, netkit::HttpError> built = 7;
  EXPECT_EQ(internal_http_client_error(built), 7);
  std::expected<int, netkit::HttpError> failed =
      std::unexpected(netkit::HttpError::config("bad proxy"));
  // The configuration error's own text is nested behind an http client prefix, under code
  // Internal.
  EXPECT_EQ(
      internal_http_client_error(failed).error(),
      ApiError(ErrorCode::Internal, "http client: http client configuration error: bad proxy"));
}

TEST(SecretStorageError, IsAKeychainErrorInTheStoresOwnWords) {
  EXPECT_EQ(secret_storage_error(platform::SecretStorageError{"the keyring is locked"}),
            ApiError(ErrorCode::SecretStorageError, "keychain error: the keyring is locked"));
}

}  // namespace
}  // namespace engine
