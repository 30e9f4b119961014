#pragma once

// Compact JSON Web Tokens (JWS compact serialization, RFC 7515) signed with
// ES256 or RS256.
#include <expected>
#include <string>
#include <string_view>

#include "auth/es256.h"
#include "auth/p256_key.h"
#include "auth/rs256.h"

namespace auth {

// base64url(header) "." base64url(claims) "." base64url(signature). The
// two JSON texts go in as given, so the caller fixes their member order.
std::expected<std::string, SigningError> sign_es256_jwt(std::string_view header_json,
                                                        std::string_view claims_json,
                                                        const P256PrivateKey& key);
std::expected<std::string, SigningError> sign_rs256_jwt(std::string_view header_json,
                                                        std::string_view claims_json,
                                                        const RsaPrivateKey& key);

}  // namespace auth
