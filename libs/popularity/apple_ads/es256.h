#pragma once

// ES256 signatures for JSON Web Tokens: ECDSA on P-256 over SHA-256 with
// the deterministic nonce of RFC 6979, so the same input always gives the
// same token. OpenSSL 3.0 cannot make such nonces; libgcrypt can.
#include <array>
#include <expected>
#include <string_view>

#include "popularity/apple_ads/signing_key.h"

namespace popularity::apple_ads {

// r then s, each 32 bytes big-endian: the JWS form, not DER.
using Es256Signature = std::array<unsigned char, 64>;

// Fails only when the crypto library does (a scalar it refuses, no memory),
// with the unreadable-key error.
std::expected<Es256Signature, PopularityError> sign_es256(const SigningKey& key,
                                                          std::string_view message);

}  // namespace popularity::apple_ads
