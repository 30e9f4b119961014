#include "console-apple/secret.h"

#include <algorithm>
#include <array>

#include "auth/jwt.h"
#include "quor-core/text/ascii.h"
#include "quor-core/text/utf8.h"

namespace console_apple {
namespace {

constexpr std::size_t kKeyIdLength = 10;

AppleConsoleError invalid_credentials(std::string message) {
  return AppleConsoleError::InvalidCredentials{std::move(message)};
}

bool is_uuid(std::string_view text) {
  static constexpr std::array<std::size_t, 5> kGroups = {8, 4, 4, 4, 12};
  std::size_t group = 0;
  for (std::size_t start = 0;; ++group) {
    const std::size_t dash = std::min(text.find('-', start), text.size());
    const std::string_view piece = text.substr(start, dash - start);
    if (group >= kGroups.size() || piece.size() != kGroups[group] ||
        !std::ranges::all_of(piece, quor_core::is_ascii_hex_digit)) {
      return false;
    }
    if (dash == text.size()) return group + 1 == kGroups.size();
    start = dash + 1;
  }
}

bool is_key_id(std::string_view text) {
  return text.size() == kKeyIdLength && std::ranges::all_of(text, [](char c) {
           return quor_core::is_ascii_digit(c) || (c >= 'A' && c <= 'Z');
         });
}

}  // namespace

AppleSecret normalize_apple_secret(const AppleSecret& secret) {
  using quor_core::utf8::trim_white_space;
  return {quor_core::ascii_lower(trim_white_space(secret.issuer_id)),
          quor_core::ascii_upper(trim_white_space(secret.key_id)),
          std::string(trim_white_space(secret.private_key_pem))};
}

std::expected<auth::P256PrivateKey, AppleConsoleError> validate_apple_secret(
    const AppleSecret& secret) {
  if (!is_uuid(secret.issuer_id)) {
    return std::unexpected(
        invalid_credentials("issuer ID must be a UUID like 57246542-96fe-1a63-e053-0824d011072a"));
  }
  if (!is_key_id(secret.key_id)) {
    return std::unexpected(invalid_credentials("key ID must be " + std::to_string(kKeyIdLength) +
                                               " letters/digits (from the AuthKey_<KEYID>.p8 "
                                               "file name)"));
  }
  return parse_asc_signing_key(secret.private_key_pem);
}

std::expected<auth::P256PrivateKey, AppleConsoleError> parse_asc_signing_key(std::string_view pem) {
  const auto key = auth::read_p256_private_key(pem, auth::P256PemForms::Pkcs8);
  // The trial signature proves the key usable before any request needs it.
  if (key && auth::sign_es256_jwt(R"({"typ":"JWT","alg":"ES256"})", R"({"probe":true})", *key)) {
    return *key;
  }
  return std::unexpected(invalid_credentials(
      "private key is not a valid App Store Connect .p8 (PKCS#8 EC P-256) key"));
}

}  // namespace console_apple
