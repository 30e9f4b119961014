#pragma once

// ES256 signatures for JSON Web Tokens: ECDSA on P-256 over SHA-256 with
// the deterministic nonce of RFC 6979, so the same input always gives the
// same token. OpenSSL 3.0 cannot make such nonces; libgcrypt can.
#include <array>
#include <expected>
#include <string>
#include <string_view>

#include "auth/p256_key.h"

namespace auth {

// Why a signature could not be made; the text never quotes the key.
struct SigningError {
  std::string message;
};

// r then s, each 32 bytes big-endian: the JWS form, not DER.
using Es256Signature = std::array<unsigned char, 64>;

// Fails only when the crypto library does (a scalar it refuses, no memory).
std::expected<Es256Signature, SigningError> sign_es256(const P256PrivateKey& key,
                                                       std::string_view message);

}  // namespace auth
