#pragma once

// An App Store Connect API key as the user hands it in: the issuer id of
// the developer account, the key id, and the text of the ".p8" file Apple
// gives out (a PEM block holding a PKCS#8 EC P-256 private key).
#include <expected>
#include <string>
#include <string_view>

#include "auth/p256_key.h"
#include "console-apple/error.h"

namespace console_apple {

struct AppleSecret {
  std::string issuer_id;
  std::string key_id;
  std::string private_key_pem;
};

// The forms the checks accept: the issuer id trimmed and in ASCII lower
// case, the key id trimmed and in ASCII upper case, the key text trimmed.
AppleSecret normalize_apple_secret(const AppleSecret& secret);

// The checks of a secret, in this order, each an InvalidCredentials error
// with its own text: the issuer id is a UUID (8-4-4-4-12 hexadecimal
// digits), the key id 10 digits or upper-case letters, and the key text
// reads as a P-256 key that signs (parse_asc_signing_key). Nothing is
// trimmed here. Gives the signing key.
std::expected<auth::P256PrivateKey, AppleConsoleError> validate_apple_secret(
    const AppleSecret& secret);

// The key of a ".p8" text: the first PKCS#8 ("PRIVATE KEY") block, an EC
// key on P-256, proven by a trial signature. Any failure is one
// InvalidCredentials text that never quotes the key.
std::expected<auth::P256PrivateKey, AppleConsoleError> parse_asc_signing_key(std::string_view pem);

}  // namespace console_apple
